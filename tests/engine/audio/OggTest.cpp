/*
 * Checks that Ogg Vorbis data decodes to the right rate, channels, length and sound, and that
 * damaged data is refused with a message. The round trip encodes a sine with libvorbis, so it is
 * built only when RD_TEST_VORBISENC is defined; the refusal test needs no encoder and is built
 * either way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "tests/support/Fixtures.h"

#ifdef RD_TEST_VORBISENC
#include <vorbis/vorbisenc.h>
#endif

namespace {

#ifdef RD_TEST_VORBISENC
// Encodes a sine to an Ogg Vorbis file: the decoder is tested on what libvorbis itself writes.
bool writeOgg(const std::string& file, int rate, int channels, const std::vector<float>& mono) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) return false;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  std::ofstream out(file, std::ios::binary);
  ogg_page og;
  ogg_packet op, oc, ob;
  vorbis_analysis_headerout(&vd, &vc, &op, &oc, &ob);
  ogg_stream_packetin(&os, &op);
  ogg_stream_packetin(&os, &oc);
  ogg_stream_packetin(&os, &ob);
  // Flushing forces the three header packets out onto pages of their own, because Vorbis audio has
  // to begin on a fresh page.
  while (ogg_stream_flush(&os, &og)) {
    out.write(reinterpret_cast<char*>(og.header), og.header_len);
    out.write(reinterpret_cast<char*>(og.body), og.body_len);
  }
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min<size_t>(1024, mono.size() - done);
    // Writing zero samples tells the encoder that the input is over. With 11025 samples that comes
    // after ten blocks of 1024 and one of 785; the encoder then marks its last packet, and the
    // page carrying it sets eos and ends the loop.
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = mono[done + i] * (c == 0 ? 1.0f : -1.0f);
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          out.write(reinterpret_cast<char*>(og.header), og.header_len);
          out.write(reinterpret_cast<char*>(og.body), og.body_len);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // The encoder state refers to the block's settings in vi, so vi is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return static_cast<bool>(out);
}

TEST(OggDecode, VorbisFileDecodesToItsRateChannelsAndLength) {
  std::string dir = rdtest::tempDir("ogg");
  const int rate = 22050;
  std::vector<float> sine(rate / 2);
  for (size_t i = 0; i < sine.size(); ++i) sine[i] = 0.5f * std::sin(2 * M_PI * 440.0 * i / rate);
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    std::string file = dir + "/tone" + std::to_string(channels) + ".ogg";
    ASSERT_TRUE(writeOgg(file, rate, channels, sine));
    std::string err;
    auto clip = eng::AudioClip::decodeFile(file, &err);
    ASSERT_TRUE(clip) << err;
    // The same bytes held in memory (as a music pack carries them) decode to the same samples.
    std::string bytes = rdtest::readAll(file);
    auto fromMemory = eng::AudioClip::decode(bytes, &err);
    ASSERT_TRUE(fromMemory) << err;
    EXPECT_EQ(fromMemory->samples16, clip->samples16);
    EXPECT_FALSE(clip->samples16.empty()) << "kept in 16 bits";
    EXPECT_EQ(clip->sampleRate, rate);
    EXPECT_EQ(clip->channels, channels);
    // Vorbis codes in blocks, yet the length must match to the frame, with no padding left at the
    // end.
    EXPECT_EQ(clip->frames(), static_cast<int64_t>(sine.size()));
    // Lossy, but the tone is there: compare a stretch in the middle.
    double diff = 0;
    // Samples are interleaved, so i * channels picks the first channel of frame i. The mean error
    // may reach 0.05, a tenth of the sine's peak.
    for (size_t i = 2000; i < 3000; ++i) diff += std::fabs(clip->sample(i * channels) - sine[i]);
    EXPECT_LT(diff / 1000, 0.05);
    if (channels == 2) {
      // The encoder was given the second channel inverted, so a decoder that copied one channel to
      // both would fail: frame 2500 is near -0.33, and the two would differ by about 0.65.
      EXPECT_NEAR(clip->sample(2500 * 2 + 1), -clip->sample(2500 * 2), 0.05);
    }
  }
}
#endif

TEST(OggDecode, BrokenOggIsRefused) {
  std::string dir = rdtest::tempDir("ogg-broken");
  std::string file = dir + "/broken.ogg";
  // The opening mark is right and the rest is not a valid page, so the refusal has to come from
  // the Ogg decoding itself.
  std::ofstream(file, std::ios::binary) << "OggS" << std::string(200, '\x01');
  std::string err;
  EXPECT_FALSE(eng::AudioClip::decodeFile(file, &err));
  EXPECT_FALSE(err.empty());
  err.clear();
  EXPECT_FALSE(eng::AudioClip::decode("OggS" + std::string(200, '\x01'), &err));
  EXPECT_FALSE(err.empty());
  // Broken data that starts like a WAV file must be refused by the same call.
  EXPECT_FALSE(eng::AudioClip::decode("RIFF....WAVEjunk", &err));
}

}  // namespace
