#!/usr/bin/env python3
"""Times numpy's (or scipy's) counterpart of one of our kernels on the benchmark's own data, for
the benchmark programs' "ratio" (they start this script and read its answer).

    reference_numpy.py fft2 <raw float32 file> <width> <height> <repetitions>
    reference_numpy.py label <raw uint8 file> <side> <connectivity> <repetitions>

prints the median time of one run in seconds. fft2: the centred unitary 2D transform of a real
image (numpy.fft.fft2 with norm="ortho", then fftshift), as FFT2D computes it. label:
scipy.ndimage.label of the voxels above 127 of a side^3 volume (x fastest, then y, then z), with
face (connectivity 0: its default structure) or full (1: a 3 x 3 x 3 structure of ones)
connectivity; the mask is made before the timing. numpy and scipy run on one thread. Needs
python3-numpy (and python3-scipy for label; Debian) or numpy and scipy from pip; the benchmarks
skip the comparison when they are missing.
"""
import sys
import time


def reference(kind, path, a, b):
    """The call to time, its data read."""
    import numpy as np

    if kind == "fft2":
        image = np.fromfile(path, dtype=np.float32).reshape(b, a)
        return lambda: np.fft.fftshift(np.fft.fft2(image, norm="ortho"))
    if kind == "label":
        from scipy import ndimage

        mask = np.fromfile(path, dtype=np.uint8).reshape(a, a, a) > 127
        structure = ndimage.generate_binary_structure(3, 1) if b == 0 else np.ones((3, 3, 3), bool)
        return lambda: ndimage.label(mask, structure=structure)
    raise SystemExit("unknown kernel " + kind)


def main():
    kind, path, a, b, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    run = reference(kind, path, a, b)
    run()
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    times.sort()
    print(times[len(times) // 2])


if __name__ == "__main__":
    main()
