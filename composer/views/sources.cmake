# Depth from a stereo pair and view synthesis: platform-free, used by the
# console composer.
zul_sources(COMPOSER
  aggregate.cpp
  census.cpp
  depthmap.cpp
  disparity.cpp
  match.cpp
  refine.cpp
  resize.cpp
  synthesis.cpp
  threads.cpp
)
