#!/usr/bin/env python3
"""Times numpy's counterpart of one of our kernels on the benchmark's own data, for the
benchmark programs' "ratio" (they start this script and read its answer).

    reference_numpy.py fft2 <raw float32 file> <width> <height> <repetitions>

prints the median time of one run in seconds. fft2: the centred unitary 2D transform of a real
image (numpy.fft.fft2 with norm="ortho", then fftshift), as FFT2D computes it. numpy runs on one
thread. Needs python3-numpy (Debian) or numpy from pip; the benchmarks skip the comparison when
it is missing.
"""
import sys
import time


def main():
    import numpy as np

    kind, path, width, height, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    image = np.fromfile(path, dtype=np.float32).reshape(height, width)
    if kind != "fft2":
        raise SystemExit("unknown kernel " + kind)

    def run():
        return np.fft.fftshift(np.fft.fft2(image, norm="ortho"))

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
