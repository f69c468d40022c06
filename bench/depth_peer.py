#!/usr/bin/env python3
"""Times the widely used semi-global matcher (OpenCV's StereoSGBM) on the
Motorcycle pair, left and right maps over 64 disparities on one thread, to set
beside `zul_bench --benchmark_filter=DepthMotorcycle`.  Needs Debian's
python3-opencv and python3-skimage (run with /usr/bin/python3); says what is
missing and exits 0 otherwise: it is a benchmark, not a test."""
import sys
import time

try:
    import cv2
    from skimage import data
except ImportError as missing:
    print(f"depth_peer: skipped, {missing.name} is not installed (apt-get install python3-opencv python3-skimage)")
    sys.exit(0)

left, right, _ = data.stereo_motorcycle()
cv2.setNumThreads(1)
grey_left = cv2.cvtColor(left, cv2.COLOR_RGB2GRAY)
grey_right = cv2.cvtColor(right, cv2.COLOR_RGB2GRAY)
for name, mode in (("5 directions (its default)", cv2.STEREO_SGBM_MODE_SGBM),
                   ("8 directions (full)", cv2.STEREO_SGBM_MODE_HH)):
    for block in (5, 3):
        matcher = cv2.StereoSGBM_create(minDisparity=0, numDisparities=64, blockSize=block,
                                        P1=8 * block * block, P2=32 * block * block, mode=mode)
        right_matcher = cv2.ximgproc.createRightMatcher(matcher) if hasattr(cv2, "ximgproc") else None
        best = float("inf")
        for _ in range(5):
            start = time.perf_counter()
            matcher.compute(grey_left, grey_right)
            if right_matcher is not None:
                right_matcher.compute(grey_right, grey_left)
            best = min(best, time.perf_counter() - start)
        maps = "left and right maps" if right_matcher is not None else "left map only"
        print(f"StereoSGBM {name}, {block} x {block} blocks, {maps}, one thread: {best * 1000:.0f} ms (best of 5)")
