#!/usr/bin/python3
"""Times the Python references of bench_Volume's 256^3 rows on the same volumes.

    mkdir -p /tmp/vol && WEXLO_BENCH_VOLUME_DIR=/tmp/vol build/rel/bench/bench_Volume --benchmark_filter=256
    taskset -c 2 /usr/bin/python3 bench/volume_reference.py /tmp/vol

Prints, per volume (data 0: balls256.raw, data 1: waves256.raw, data 2: blobs256.raw), the medians of several runs
(wall and processor time, ms; on a busy machine compare the processor times with the CPU column
of bench_Volume's one-thread rows) of scikit-image's marching cubes at level 127.5 (the voxels at
or above 128 inside, as ours at level 128) and of scipy.ndimage.label of the voxels above 127
with face (c=0) and full (c=1) connectivity.
"""
import statistics
import sys
import time

import numpy as np
from scipy import ndimage
from skimage import measure

SIDE = 256


def median_ms(fn, runs):
    """Median wall and processor times (ms) of runs calls, and the last result."""
    times, cpu = [], []
    result = None
    for _ in range(runs):
        t0, c0 = time.perf_counter(), time.process_time()
        result = fn()
        times.append(1e3 * (time.perf_counter() - t0))
        cpu.append(1e3 * (time.process_time() - c0))
    return (statistics.median(times), statistics.median(cpu)), result


def main():
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    for data, name in enumerate(("balls256.raw", "waves256.raw", "blobs256.raw")):
        vol = np.fromfile(f"{sys.argv[1]}/{name}", dtype=np.uint8).reshape(SIDE, SIDE, SIDE)  # z, y, x
        ms, (_, faces, _, _) = median_ms(lambda: measure.marching_cubes(vol, level=127.5), runs)
        print(f"data {data} marching_cubes  {ms[0]:9.1f} ms (cpu {ms[1]:9.1f} ms)  triangles {len(faces)}")
        mask = vol > 127
        for c, structure in ((0, ndimage.generate_binary_structure(3, 1)), (1, np.ones((3, 3, 3), bool))):
            ms, (_, n) = median_ms(lambda: ndimage.label(mask, structure=structure), runs)
            print(f"data {data} label c={c}       {ms[0]:9.1f} ms (cpu {ms[1]:9.1f} ms)  labels {n}")


if __name__ == "__main__":
    main()
