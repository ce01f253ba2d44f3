// The PNG icons drawn at build time: one per hicolor size, square, with an alpha
// channel, transparent in the corners and the icon's teal in the middle.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct Rgba {
  int r, g, b, a;
};

Rgba pixel(GdkPixbuf* image, int x, int y) {
  const guchar* p = gdk_pixbuf_get_pixels(image) + y * gdk_pixbuf_get_rowstride(image) +
                    x * gdk_pixbuf_get_n_channels(image);
  return {p[0], p[1], p[2], p[3]};
}

TEST(IconFiles, EverySizeIsASquareTealDiscOnATransparentGround) {
  for (int size : {TALMORA_ICON_SIZES}) {
    SCOPED_TRACE(size);
    const std::string path = std::string(TALMORA_ICON_DIR) + "/" + std::to_string(size) + "x" +
                             std::to_string(size) + "/norquill.png";
    GError* error = nullptr;
    GdkPixbuf* image = gdk_pixbuf_new_from_file(path.c_str(), &error);
    ASSERT_NE(image, nullptr) << (error ? error->message : path);
    EXPECT_EQ(gdk_pixbuf_get_width(image), size);
    EXPECT_EQ(gdk_pixbuf_get_height(image), size);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(image));
    EXPECT_EQ(pixel(image, 0, 0).a, 0);
    EXPECT_EQ(pixel(image, size - 1, size - 1).a, 0);
    // The middle of the disc, inside the white ring: #0F7A70, opaque.
    const Rgba middle = pixel(image, size / 2, size / 2);
    EXPECT_EQ(middle.a, 255);
    EXPECT_NEAR(middle.r, 0x0F, 2);
    EXPECT_NEAR(middle.g, 0x7A, 2);
    EXPECT_NEAR(middle.b, 0x70, 2);
    g_object_unref(image);
  }
}

}  // namespace
