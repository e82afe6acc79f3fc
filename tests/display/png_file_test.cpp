// The quick PNG writer behind saved frames: what it writes reads back, pixel for pixel, in
// another decoder (SFML's), alpha included, at sizes whose rows do not line up with anything.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/PngFile.h"
#include "tests/support/LogCapture.h"

namespace {

std::vector<std::uint8_t> pattern(unsigned width, unsigned height) {
  std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); i++) rgba[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
  return rgba;
}

}  // namespace

TEST(PngFile, ReadsBackPixelForPixel) {
  qxtest::TempDir dir;
  struct Size {
    unsigned width, height;
  };
  for (Size size : {Size{1, 1}, Size{3, 2}, Size{513, 7}, Size{64, 300}}) {
    const std::string file = dir.path() + "/picture.png";
    const std::vector<std::uint8_t> rgba = pattern(size.width, size.height);
    ASSERT_TRUE(qx::writePngFile(file, rgba.data(), size.width, size.height));
    sf::Image image;
    ASSERT_TRUE(image.loadFromFile(file)) << size.width << " x " << size.height;
    ASSERT_EQ(image.getSize(), sf::Vector2u(size.width, size.height));
    const std::uint8_t* p_read = image.getPixelsPtr();
    EXPECT_EQ(std::vector<std::uint8_t>(p_read, p_read + rgba.size()), rgba)
        << size.width << " x " << size.height;
  }
}

TEST(PngFile, RefusesAnEmptyPictureAndAPlaceItCannotWrite) {
  qxtest::TempDir dir;
  const std::vector<std::uint8_t> rgba = pattern(2, 2);
  EXPECT_FALSE(qx::writePngFile(dir.path() + "/empty.png", rgba.data(), 0, 2));
  EXPECT_FALSE(qx::writePngFile(dir.path() + "/empty.png", rgba.data(), 2, 0));
  EXPECT_FALSE(qx::writePngFile(dir.path() + "/no/such/folder/a.png", rgba.data(), 2, 2));
}
