// Faces packed for keeping and unpacked to be drawn, from tables: every kind of bits comes
// back exactly, runs take little room, and packed bytes that are not a face's are refused
// without writing past the face. Links the pure layer alone.
#include <gtest/gtest.h>
#include "pure/facepack.h"
#include <string>
#include <vector>

namespace {

typedef std::vector<BYTE> Bytes;

// cPixels pixels of cbPixel bytes; pixel i is made by the function.
template <typename F>
Bytes Pixels(size_t cPixels, unsigned cbPixel, F pixel)
{
    Bytes b;
    for (size_t i = 0; i < cPixels; i++)
        for (unsigned k = 0; k < cbPixel; k++)
            b.push_back(pixel(i, k));
    return b;
}

TEST(FacePack, EveryKindOfBitsComesBackExactly)
{
    struct Case { const char* lpWhat; Bytes bits; unsigned cbPixel; size_t cbMostPacked; } cases[] = {
        { "one grey, 32 x 32 of 32 bits (the top bytes left out)",
          Pixels(1024, 4, [](size_t, unsigned k) { return (BYTE)(k < 3 ? 0xC0 : 0); }), 4,
          1 + 8 * (1 + 3) },
        { "one colour with a top byte that is not zero",
          Pixels(1024, 4, [](size_t, unsigned) { return (BYTE)0x7F; }), 4, 1 + 8 * (1 + 4) },
        { "every pixel different",
          Pixels(300, 4, [](size_t i, unsigned k) { return (BYTE)(i * 7 + k); }), 4,
          1 + 3 + 300 * 4 },
        { "runs of 129 and 130 equal pixels, then one alone",
          Pixels(260, 4, [](size_t i, unsigned) { return (BYTE)(i < 129 ? 1 : i < 259 ? 2 : 3); }), 4,
          1 + 3 * (1 + 4) + 1 + 4 },
        { "two alike, one different, by turns",
          Pixels(99, 4, [](size_t i, unsigned) { return (BYTE)(i % 3 == 2 ? 9 : 5 + i / 3 % 2); }), 4,
          1 + 66 * (1 + 4) },
        { "16-bit pixels", Pixels(48 * 48, 2, [](size_t i, unsigned k) { return (BYTE)((i / 50) ^ k); }), 2,
          MostPackedFaceSize(48 * 48 * 2) },
        { "24-bit rows with two bytes of padding, packed byte by byte",
          Pixels(3 * 48 + 2, 1, [](size_t i, unsigned) { return (BYTE)(i % 5 ? 0x80 : i); }), 4,
          MostPackedFaceSize(3 * 48 + 2) },
        { "a size the packer does not know", Bytes(10, 0xAB), 7, 1 + 1 + 1 },
        { "one byte", Bytes(1, 0x42), 1, 1 + 1 + 1 },
        { "nothing", Bytes(), 4, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpWhat);
        Bytes packed;
        PackFaceBits(c.bits.data(), c.bits.size(), c.cbPixel, &packed);
        EXPECT_LE(packed.size(), c.cbMostPacked);
        EXPECT_LE(packed.size(), MostPackedFaceSize(c.bits.size()));
        Bytes back(c.bits.size() + 1, 0xEE);
        ASSERT_TRUE(UnpackFaceBits(packed.data(), packed.size(), back.data(), c.bits.size()));
        EXPECT_EQ(0xEE, back.back()) << "written past the end";
        back.pop_back();
        EXPECT_EQ(c.bits, back);
        EXPECT_TRUE(UnpackFaceBits(packed.data(), packed.size(), NULL, c.bits.size()));
    }
}

TEST(FacePack, BytesThatAreNotAFaceAreRefused)
{
    Bytes grey = Pixels(64, 4, [](size_t, unsigned k) { return (BYTE)(k < 3 ? 0xC0 : 0); });
    Bytes packed;
    PackFaceBits(grey.data(), grey.size(), 4, &packed);
    ASSERT_EQ((Bytes{ 0x0C, 0x80 + 62, 0xC0, 0xC0, 0xC0 }), packed);
    struct Case { const char* lpWhat; Bytes bytes; size_t cbBits; } cases[] = {
        { "nothing", Bytes(), 256 },
        { "a pixel size of 0", { 0x00, 0x00, 1 }, 1 },
        { "a pixel size of 5", { 0x05, 0x00, 1, 2, 3, 4, 5 }, 5 },
        { "unknown flags", { 0x31, 0x00, 1 }, 1 },
        { "the top byte left out of one-byte pixels", { 0x09, 0x00 }, 1 },
        { "fewer bits than the face has", packed, 252 },
        { "more bits than the face has", packed, 260 },
        { "a size that is no whole number of pixels", packed, 257 },
        { "a run without its pixel", { 0x0C, 0x80 + 62, 0xC0, 0xC0 }, 256 },
        { "a stretch cut short", { 0x04, 0x01, 1, 2, 3, 4, 5 }, 8 },
        { "bytes after the face", { 0x0C, 0x80 + 62, 0xC0, 0xC0, 0xC0, 0x00 }, 256 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpWhat);
        Bytes out(c.cbBits + 1, 0xEE);
        EXPECT_FALSE(UnpackFaceBits(c.bytes.data(), c.bytes.size(), out.data(), c.cbBits));
        EXPECT_EQ(0xEE, out.back()) << "written past the end";
        EXPECT_FALSE(UnpackFaceBits(c.bytes.data(), c.bytes.size(), NULL, c.cbBits));
    }
}

} // namespace
