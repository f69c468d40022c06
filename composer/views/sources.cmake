# Depth from a stereo pair: platform-free, used by the console composer.
zul_sources(COMPOSER
  aggregate.cpp
  census.cpp
  disparity.cpp
  match.cpp
  refine.cpp
  resize.cpp
)
