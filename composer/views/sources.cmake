# Depth from a stereo pair and view synthesis: platform-free, used by the
# console composer.
zul_sources(COMPOSER
  depthmap.cpp
  synthesis.cpp
)
