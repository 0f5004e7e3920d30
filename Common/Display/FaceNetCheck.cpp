// The face-recognition network's file layout, walked without the network library: the layer
// sequence of the model type (FaceNet::Net in FaceDetection.cpp) and each piece's serialised form.
#include "Display/FaceNetCheck.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace QOR {

namespace {

// One layer of the model, outermost first. Con: filters, kernel size, stride, input channels.
// Pool: kernel rows and columns and stride (0 x 0 stride 1 pools the whole image). Fc: outputs, inputs.
enum class EFaceNetLayer { Fc, AvgPool, MaxPool, Relu, AddPrev, Affine, Con, Tag, Skip };

struct SFaceNetLayer {
    EFaceNetLayer kind;
    int64_t a = 0, b = 0, c = 0, d = 0;
};

// The model type's layers, outermost (the output) first; the innermost convolution reads the
// 150 x 150 RGB input.
std::vector<SFaceNetLayer> FaceNetLayers()
{
    using K = EFaceNetLayer;
    std::vector<SFaceNetLayer> inner;  // innermost first while building
    inner.push_back({K::Con, 32, 7, 2, 3});
    inner.push_back({K::Affine});
    inner.push_back({K::Relu});
    inner.push_back({K::MaxPool, 3, 3, 2});
    int64_t channels = 32;
    // A residual block: the tagged input, two 3 x 3 convolutions each with an affine layer, the
    // first one strided for a block that halves the size; that one also pools the tagged input.
    const auto Block = [&](int64_t n, bool down) {
        inner.push_back({K::Tag});
        inner.push_back({K::Con, n, 3, down ? 2 : 1, channels});
        inner.push_back({K::Affine});
        inner.push_back({K::Relu});
        inner.push_back({K::Con, n, 3, 1, n});
        inner.push_back({K::Affine});
        if (down) {
            inner.push_back({K::Tag});
            inner.push_back({K::Skip});
            inner.push_back({K::AvgPool, 2, 2, 2});
        }
        inner.push_back({K::AddPrev});
        inner.push_back({K::Relu});
        channels = n;
    };
    for (int i = 0; i < 3; ++i)
        Block(32, false);
    const struct {
        int64_t filters;
        int plain;
    } levels[] = {{64, 3}, {128, 2}, {256, 2}, {256, 0}};
    for (const auto& level : levels) {
        Block(level.filters, true);
        for (int i = 0; i < level.plain; ++i)
            Block(level.filters, false);
    }
    inner.push_back({K::AvgPool, 0, 0, 1});
    inner.push_back({K::Fc, 128, channels});
    return std::vector<SFaceNetLayer>(inner.rbegin(), inner.rend());
}

class CFaceNetWalk {
public:
    CFaceNetWalk(const unsigned char* p, size_t size) : m_p(p), m_end(p + size), m_layers(FaceNetLayers()) {}

    void Run()
    {
        if (Int() != 1)
            Fail("unknown version of the loss layer");
        const std::string loss = Name();
        if (loss == "loss_metric_2") {
            Float();
            Float();
        } else if (loss != "loss_metric_") {
            Unexpected("loss", loss);
        }
        Layer(0);
        if (m_p != m_end)
            Fail("bytes after the network");
    }

private:
    [[noreturn]] static void Fail(const std::string& what)
    {
        throw std::runtime_error("Not a face-recognition network: " + what + ".");
    }
    // The name found, shown only where it is short readable text.
    [[noreturn]] static void Unexpected(const char* where, const std::string& found)
    {
        bool readable = found.size() <= 32;
        for (const char ch : found)
            readable = readable && ch >= 0x20 && ch < 0x7F;
        Fail(std::string("unexpected ") + where + " layer" + (readable ? " '" + found + "'" : std::string()));
    }

    size_t Left() const { return size_t(m_end - m_p); }

    // The integer form: a control byte (0x80 negative, low four bits the byte count, 0x70 clear),
    // then the bytes, least significant first; at most maxBytes of them (the size of the type).
    uint64_t Magnitude(bool* negative, unsigned maxBytes)
    {
        if (m_p == m_end)
            Fail("truncated");
        const unsigned char control = *m_p++;
        const unsigned n = control & 0x0Fu;
        if ((control & 0x70u) != 0 || n == 0 || n > maxBytes || Left() < n)
            Fail(Left() < n ? "truncated" : "bad number");
        uint64_t v = 0;
        for (unsigned i = n; i-- > 0;)
            v = (v << 8) | m_p[i];
        m_p += n;
        *negative = (control & 0x80u) != 0;
        return v;
    }
    int64_t Int(unsigned maxBytes = 8)
    {
        bool negative = false;
        const uint64_t v = Magnitude(&negative, maxBytes);
        if (v > uint64_t(INT64_MAX))
            Fail("bad number");
        return negative ? -int64_t(v) : int64_t(v);
    }
    uint64_t Unsigned()
    {
        bool negative = false;
        const uint64_t v = Magnitude(&negative, 8);
        if (negative)
            Fail("bad number");
        return v;
    }
    static void Expect(int64_t value, int64_t wanted, const char* what)
    {
        if (value != wanted)
            Fail(std::string("wrong ") + what);
    }
    bool Bool()
    {
        if (m_p == m_end)
            Fail("truncated");
        const unsigned char ch = *m_p++;
        if (ch != '0' && ch != '1')
            Fail("bad flag");
        return ch == '1';
    }
    // A float or double: mantissa (8 bytes at most) and exponent (2 bytes at most) in integer
    // form. The older text form starts with a byte that has one of the bits 0x70 set; the
    // integer walk refuses it.
    void Float()
    {
        Int(8);
        Int(2);
    }
    // Layer and version names: a length and the characters. Every name of the model is short.
    std::string Name()
    {
        const uint64_t n = Unsigned();
        if (n > Left())
            Fail("truncated");
        if (n > 64)
            Fail("bad layer name");
        std::string s(reinterpret_cast<const char*>(m_p), size_t(n));
        m_p += n;
        return s;
    }
    // The four sizes of a tensor, each non-negative, and their product (UINT64_MAX when too large).
    uint64_t Sizes(bool stored, int64_t* dims)
    {
        uint64_t count = 1;
        for (int i = 0; i < 4; ++i) {
            dims[i] = Int();
            if (dims[i] < 0)
                Fail("negative tensor size");
        }
        // Stored elements must fit in the bytes after the sizes; a view only in 63 bits.
        const uint64_t limit = stored ? Left() / 4 : uint64_t(INT64_MAX);
        for (int i = 0; i < 4; ++i) {
            const uint64_t d = uint64_t(dims[i]);
            if (d == 0)
                return 0;
            if (count > limit / d)
                return UINT64_MAX;
            count *= d;
        }
        return count > limit ? UINT64_MAX : count;
    }
    // A tensor with its elements: 4-byte floats, which must fit in the bytes that remain.
    uint64_t Tensor()
    {
        if (Int() != 2)
            Fail("unknown tensor version");
        int64_t dims[4];
        const uint64_t count = Sizes(true, dims);
        if (count == UINT64_MAX)
            Fail("tensor larger than the file");
        m_p += count * 4;
        return count;
    }
    // A view into a layer's parameters: sizes only, checked against the parameters by the caller.
    uint64_t Alias(int64_t* dims)
    {
        if (Int() != 1)
            Fail("unknown tensor view version");
        const uint64_t count = Sizes(false, dims);
        if (count == UINT64_MAX)
            Fail("tensor view larger than the file");
        return count;
    }
    static void Views(uint64_t params, uint64_t first, uint64_t second)
    {
        if (first > params || second > params - first)
            Fail("parameter views larger than the parameters");
    }

    void Con(const SFaceNetLayer& l)
    {
        const std::string version = Name();
        if (version != "con_4" && version != "con_5")
            Unexpected("convolution", version);
        const uint64_t params = Tensor();
        Expect(Int(), l.a, "filter count");
        Expect(Int(), l.b, "kernel rows");
        Expect(Int(), l.b, "kernel columns");
        Expect(Int(), l.c, "stride");
        Expect(Int(), l.c, "stride");
        const int64_t padding = l.c != 1 ? 0 : l.b / 2;
        Expect(Int(), padding, "padding");
        Expect(Int(), padding, "padding");
        int64_t f[4], b[4];
        const uint64_t filters = Alias(f), biases = Alias(b);
        if (f[0] != l.a || f[1] != l.d || f[2] != l.b || f[3] != l.b)
            Fail("wrong filter size");
        Views(params, filters, biases);
        for (int i = 0; i < 4; ++i)
            Float();
        if (version == "con_5")
            Bool();
    }
    void Fc(const SFaceNetLayer& l)
    {
        const std::string version = Name();
        if (version != "fc_2" && version != "fc_3")
            Unexpected("fully connected", version);
        Expect(int64_t(Unsigned()), l.a, "output count");
        Expect(int64_t(Unsigned()), l.b, "input count");
        const uint64_t params = Tensor();
        int64_t w[4], b[4];
        const uint64_t weights = Alias(w);
        Alias(b);  // no bias in this layer: the view is not used
        if (w[0] != l.b || w[1] != l.a || w[2] != 1 || w[3] != 1)
            Fail("wrong weight size");
        Views(params, weights, 0);
        Expect(Int(), 1, "bias mode");
        for (int i = 0; i < 4; ++i)
            Float();
        if (version == "fc_3")
            Bool();
    }
    void Affine()
    {
        const std::string version = Name();
        const bool fromNorm = version == "bn_con2" || version == "bn_fc2";  // read as its affine form
        if (!fromNorm && version != "affine_" && version != "affine_2")
            Unexpected("affine", version);
        const uint64_t params = Tensor();
        int64_t g[4], b[4];
        const uint64_t gamma = Alias(g), beta = Alias(b);
        Views(params, gamma, beta);
        if (beta != gamma)
            Fail("affine views of different sizes");
        if (fromNorm) {
            // Means and inverse deviations of the last batch (unused), then the running means and
            // variances, from which the affine form is computed: one per scale.
            Tensor();
            Tensor();
            if (Tensor() != gamma || Tensor() != gamma)
                Fail("running statistics of the wrong size");
            Unsigned();
            Unsigned();
            for (int i = 0; i < 5; ++i)
                Float();
        } else {
            const int64_t mode = Int();
            if (mode != 0 && mode != 1)
                Fail("bad affine mode");
            if (version == "affine_2")
                Bool();
        }
    }
    void Pool(const SFaceNetLayer& l, const char* name)
    {
        const std::string version = Name();
        if (version != std::string(name) + "2")
            Unexpected("pooling", version);
        Expect(Int(), l.a, "pooling rows");
        Expect(Int(), l.b, "pooling columns");
        Expect(Int(), l.c, "stride");
        Expect(Int(), l.c, "stride");
        const int64_t padding = l.c != 1 ? 0 : l.a / 2;
        Expect(Int(), padding, "padding");
        Expect(Int(), padding, "padding");
    }
    void Details(const SFaceNetLayer& l)
    {
        switch (l.kind) {
        case EFaceNetLayer::Con: Con(l); break;
        case EFaceNetLayer::Fc: Fc(l); break;
        case EFaceNetLayer::Affine: Affine(); break;
        case EFaceNetLayer::AvgPool: Pool(l, "avg_pool_"); break;
        case EFaceNetLayer::MaxPool: Pool(l, "max_pool_"); break;
        case EFaceNetLayer::Relu:
            if (const std::string v = Name(); v != "relu_")
                Unexpected("relu", v);
            break;
        case EFaceNetLayer::AddPrev:
            if (const std::string v = Name(); v != "add_prev_")
                Unexpected("add_prev", v);
            break;
        default: Fail("bad layer table");
        }
    }
    void Input()
    {
        if (const std::string v = Name(); v != "input_rgb_image_sized")
            Unexpected("input", v);
        for (int i = 0; i < 3; ++i)
            Float();
        Expect(int64_t(Unsigned()), 150, "input rows");
        Expect(int64_t(Unsigned()), 150, "input columns");
    }

    // One layer wrapper: tags and skips hold only their inner network; a computing layer holds
    // its inner network (or the input), its own details, its state and its cached tensors.
    void Layer(size_t i)
    {
        const SFaceNetLayer& l = m_layers[i];
        const int64_t version = Int();
        if (l.kind == EFaceNetLayer::Tag || l.kind == EFaceNetLayer::Skip) {
            if (version != 1)
                Fail("unknown version of a tag or skip layer");
            Layer(i + 1);
            return;
        }
        const bool overInput = i + 1 == m_layers.size();
        if (overInput ? (version < 2 || version > 3) : (version < 1 || version > 2))
            Fail("unknown version of a layer");
        if (overInput)
            Input();
        else
            Layer(i + 1);
        Details(l);
        Bool();
        Bool();
        Bool();
        Tensor();  // gradient of the input
        Tensor();  // cached output
        if (overInput) {
            Tensor();  // final gradient
            if (version >= 3)
                Int(4);  // sample expansion factor
        } else if (version == 2) {
            Tensor();  // parameter gradient
        }
    }

    const unsigned char* m_p;
    const unsigned char* m_end;
    std::vector<SFaceNetLayer> m_layers;
};

}  // namespace

bool CheckFaceNetModel(const char* bytes, size_t size, std::string* why)
{
    try {
        CFaceNetWalk(reinterpret_cast<const unsigned char*>(bytes), bytes ? size : 0).Run();
        return true;
    } catch (const std::exception& e) {
        if (why)
            *why = e.what();
        return false;
    }
}

}  // namespace QOR
