# The console composer's own readers of BMP, PNG and TIFF.
zul_sources(COMPOSER
  bmpreader.cpp
  pngreader.cpp
  reader.cpp
  tiffdecode.cpp
  tiffreader.cpp
)
