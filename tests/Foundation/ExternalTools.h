#pragma once
// Outside programs some tests use to check our files the way other software reads them: the
// DXF library's audit, Ghostscript and admesh. Tests skip those checks where the tool is missing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace QOR::Test {

inline bool HaveTool(const char* probe) { return std::system(probe) == 0; }

inline const char* const kAuditProbe = "/usr/bin/python3 -c 'import ezdxf' > /dev/null 2>&1";
inline const char* const kGhostscriptProbe = "gs --version > /dev/null 2>&1";
inline const char* const kAdmeshProbe = "admesh --version > /dev/null 2>&1";

// The DXF library's audit: 0 when the file loads and the audit finds no error.
inline int AuditDXF(const std::filesystem::path& path)
{
    const std::string command = "/usr/bin/python3 -c \"import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); "
                                "a = d.audit(); sys.exit(1 if a.has_errors else 0)\" '" +
                                path.string() + "' > /dev/null 2>&1";
    return std::system(command.c_str());
}

// Renders an EPS page with Ghostscript into a binary PPM of its bounding box; 0 on success.
inline int RenderEPS(const std::filesystem::path& eps, const std::filesystem::path& ppm)
{
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=ppmraw -sOutputFile='" +
                                ppm.string() + "' '" + eps.string() + "' > /dev/null 2>&1";
    return std::system(command.c_str());
}

// What admesh says of an STL file before it repairs anything.
struct SAdmeshReport {
    bool ran = false;
    int facets = 0;
    int disconnectedFacets = 0;   // facets with at least one edge no other facet shares
    int degenerateFacets = 0;
    int backwardsEdges = 0;
    int facetsReversed = 0;
    int parts = 0;
    double volume = 0;
    // Closed, consistently wound and outward: what a slicer needs.
    bool Closed() const
    {
        return ran && facets > 0 && disconnectedFacets == 0 && degenerateFacets == 0 && backwardsEdges == 0 &&
               facetsReversed == 0 && volume > 0;
    }
};

// Runs admesh's checks on an STL file (nothing is written) and reads its report.
inline SAdmeshReport CheckSTL(const std::filesystem::path& stl)
{
    SAdmeshReport r;
    const std::string command = "admesh '" + stl.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char line[512];
    auto number = [&line](const char* label, double* out) {
        const char* at = std::strstr(line, label);
        if (!at)
            return false;
        at = std::strchr(at + std::strlen(label), ':');
        return at && std::sscanf(at + 1, "%lf", out) == 1;
    };
    double v = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        if (number("Number of facets", &v))
            r.facets = int(v);
        if (number("Total disconnected facets", &v))
            r.disconnectedFacets = int(v);
        if (number("Degenerate facets", &v))
            r.degenerateFacets = int(v);
        if (number("Backwards edges", &v))
            r.backwardsEdges = int(v);
        if (number("Facets reversed", &v))
            r.facetsReversed = int(v);
        if (number("Number of parts", &v))
            r.parts = int(v);
        if (number("Volume", &v))
            r.volume = v;
    }
    r.ran = ::pclose(pipe) == 0;
    return r;
}

}  // namespace QOR::Test
