/*
 * Checks the bench's message codec in both directions. Values written to a MessageOut are
 * finalized, given the longer length field of an incoming message and read back through MessageIn
 * in the same order. Other tests compare the outgoing bytes with fixed ones, or feed the reader
 * frames built by hand. The rest pin down the limits: a write or read that does not fit throws and
 * leaves the position where it was, and malformed UTF-8 is replaced, not refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "testbench/MessageIn.h"
#include "testbench/MessageOut.h"

namespace {

using Value = std::variant<uint8_t, uint16_t, uint32_t, double, std::string>;

// Takes the count apart from the buffer, since only the first n bytes of a message's buffer belong
// to the finished message.
std::string hex(const std::vector<uint8_t>& b, size_t n) {
  std::string s;
  // Room for two digits, the space and the terminating zero.
  char x[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(x, sizeof x, "%02X ", b[i]);
    s += x;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

// The bytes of an outgoing message as the server would send them back: a 4-byte length instead of 2.
MessageIn echo(MessageOut& m) {
  int n = m.finalize();
  std::vector<uint8_t> in(4);
  // n counts its own 2-byte length, so swapping that for 4 bytes adds 2: the 7-byte message
  // holding 1234 comes back as 9 bytes, starting 09 00 00 00.
  uint32_t total = static_cast<uint32_t>(n + 2);
  for (int i = 0; i < 4; ++i) in[static_cast<size_t>(i)] = static_cast<uint8_t>(total >> (8 * i));
  in.insert(in.end(), m.buf.begin() + 2, m.buf.begin() + n);
  return MessageIn(in.data(), total);
}

// Compares doubles by their bits: with == a NaN would never equal itself, and -0.0 would pass for
// 0.0.
uint64_t bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}

class Codec : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageOut::boot();
    MessageIn::boot();
  }
};

}  // namespace

TEST_F(Codec, EveryValueTypeRoundTripsAtItsEdges) {
  const std::vector<Value> values = {
      uint8_t{0},
      uint8_t{1},
      uint8_t{127},
      uint8_t{128},
      uint8_t{255},
      uint16_t{0},
      uint16_t{255},
      uint16_t{256},
      uint16_t{0x7FFF},
      uint16_t{0x8000},
      uint16_t{0xFFFF},
      uint32_t{0},
      uint32_t{1234},
      uint32_t{0x7FFFFFFF},
      uint32_t{0x80000000},
      uint32_t{0xFFFFFFFF},
      0.0,
      -0.0,
      1.5,
      -2.25,
      0.1,
      std::numeric_limits<double>::max(),
      std::numeric_limits<double>::lowest(),
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::epsilon(),
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(),
      std::string(),
      std::string("a"),
      std::string("\xC3\xA9"),                  // two bytes
      std::string("\xE6\x97\xA5\xE6\x9C\xAC"),  // two characters of three bytes
      std::string("\xF0\x9F\x8E\xB8"),          // four bytes
      std::string(255, 'x'),
  };
  // Each value alone, then all of them in one message, so no value depends on what precedes it.
  std::vector<std::vector<Value>> messages;
  for (const auto& v : values) messages.push_back({v});
  messages.push_back(values);
  for (const auto& vals : messages) {
    // The longest message, with all the values, takes 418 bytes: 3 of header and 415 of values.
    MessageOut out(9, 2000);
    for (const auto& v : vals)
      std::visit(
          [&](const auto& x) {
            // Text needs its length byte here, because readStr finds the end of the text by it.
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
              out.write(x, true);
            else
              out.write(x);
          },
          v);
    MessageIn in = echo(out);
    EXPECT_EQ(in.type, 9);
    for (size_t i = 0; i < vals.size(); ++i) {
      const Value& v = vals[i];
      SCOPED_TRACE("value " + std::to_string(i) + " of " + std::to_string(vals.size()));
      // The message carries no type tags, so the reader must ask for each value by the type it was
      // written with.
      if (auto* b = std::get_if<uint8_t>(&v)) {
        EXPECT_EQ(in.readUInt8(), *b);
      } else if (auto* s = std::get_if<uint16_t>(&v)) {
        EXPECT_EQ(in.readUInt16(), *s);
      } else if (auto* u = std::get_if<uint32_t>(&v)) {
        EXPECT_EQ(in.readUInt32(), *u);
      } else if (auto* d = std::get_if<double>(&v)) {
        EXPECT_EQ(bits(in.readDouble()), bits(*d));
      } else {
        EXPECT_EQ(in.readStr(), std::get<std::string>(v));
      }
    }
    EXPECT_EQ(static_cast<uint32_t>(in.ri), in.len);  // nothing left over
  }
}

TEST_F(Codec, WireBytesAreAsTheServerReadsThem) {
  struct Case {
    const char* what;
    std::function<void(MessageOut&)> fill;
    std::string bytes;
  };
  // The leading length counts itself and the type byte: 2 + 1 + 4 = 7 for a 32-bit value. 1234 is
  // 0x04D2, sent low byte first as D2 04 00 00.
  const std::vector<Case> cases = {
      {"type 1 with 1234", [](MessageOut& m) { m.write(uint32_t{1234}); }, "07 00 01 D2 04 00 00"},
      {"no values", [](MessageOut&) {}, "03 00 01"},
      {"empty text", [](MessageOut& m) { m.write(std::string(), true); }, "04 00 01 00"},
      {"two-byte character", [](MessageOut& m) { m.write(std::string("\xC3\xA9"), true); }, "06 00 01 02 C3 A9"},
      {"text without its length", [](MessageOut& m) { m.write(std::string("ab"), false); }, "05 00 01 61 62"},
      {"16-bit little-endian", [](MessageOut& m) { m.write(uint16_t{0x1234}); }, "05 00 01 34 12"},
      {"double 1.0", [](MessageOut& m) { m.write(1.0); }, "0B 00 01 00 00 00 00 00 00 F0 3F"},
  };
  for (const auto& c : cases) {
    MessageOut m(1, 100);
    c.fill(m);
    int n = m.finalize();
    EXPECT_EQ(hex(m.buf, static_cast<size_t>(n)), c.bytes) << c.what;
    // A second finalize must neither grow the message nor change its bytes.
    EXPECT_EQ(m.finalize(), n) << c.what << ": finalize twice";
    EXPECT_EQ(hex(m.buf, static_cast<size_t>(n)), c.bytes) << c.what << ": finalize twice";
  }
}

TEST_F(Codec, WritesPastTheCapacityFailAndWriteNothing) {
  MessageOut m(3, 8);  // 5 bytes of room
  m.write(uint32_t{1});
  EXPECT_THROW(m.write(uint16_t{2}), std::out_of_range);
  EXPECT_THROW(m.write(1.0), std::out_of_range);
  EXPECT_THROW(m.write(std::string("ab"), true), std::out_of_range);
  // 3 bytes of header and 4 of value; the refused writes moved nothing, so the one byte left still
  // takes a uint8_t.
  EXPECT_EQ(m.len, 7);
  m.write(uint8_t{9});
  EXPECT_EQ(m.len, 8);
  EXPECT_THROW(m.write(uint8_t{9}), std::out_of_range);

  MessageOut big(3, 1000);
  EXPECT_THROW(big.write(std::string(256, 'y'), true), std::out_of_range);  // the length byte cannot say 256
  // The refused text left no stray length byte behind; without a length byte the same 256 bytes
  // fit, giving 3 + 256 = 259.
  EXPECT_EQ(big.len, 3);
  big.write(std::string(256, 'y'), false);
  EXPECT_EQ(big.len, 259);

  // Below 3 the header has no room, and 65536 is more than the 16-bit length can say; 65535 is the
  // largest that works.
  for (int cap : {-1, 0, 2, 65536}) EXPECT_THROW(MessageOut(1, cap), std::out_of_range) << cap;
  EXPECT_NO_THROW(MessageOut(1, 65535));
}

TEST_F(Codec, ReadsPastTheEndFailAndLeaveThePlace) {
  // Four bytes of length, then the type; there are no values, so the reader starts at its end.
  const uint8_t five[] = {5, 0, 0, 0, 7};
  MessageIn m(five, 5);
  EXPECT_EQ(m.type, 7);
  EXPECT_EQ(m.ri, 5);
  EXPECT_THROW(m.readUInt8(), std::out_of_range);
  EXPECT_THROW(m.readStr(), std::out_of_range);
  EXPECT_EQ(m.ri, 5);

  // A text whose length byte claims more than the message holds; a double cut short.
  const uint8_t text[] = {8, 0, 0, 0, 2, 5, 'a', 'b'};
  MessageIn t(text, 8);
  EXPECT_THROW(t.readStr(), std::out_of_range);
  // Back before the length byte, not after it: the next read takes that 5 and the 'a' (0x61) as
  // 0x6105.
  EXPECT_EQ(t.ri, 5);
  EXPECT_EQ(t.readUInt16(), 0x6105);
  EXPECT_THROW(t.readUInt16(), std::out_of_range);
  // Only the 'b' is left, and the failed 16-bit read did not use it up.
  EXPECT_EQ(t.ri, 7);

  // Four bytes hold the length but no type, so they are too short to be a message.
  for (uint32_t n : {0u, 4u}) EXPECT_THROW(MessageIn(five, n), std::out_of_range);
}

TEST_F(Codec, MalformedTextBecomesReplacementCharacters) {
  struct Case {
    std::string bytes, text;
  };
  const std::string r = "\xEF\xBF\xBD";
  // The count of replacements matters too: a lone bad byte gives one, while the surrogate's three
  // bytes give three, not one for the whole sequence. Valid text passes unchanged.
  for (const Case& c :
       {Case{"\xFF", r}, Case{"a\x80z", "a" + r + "z"}, Case{"\xC3", r}, Case{"\xC0\xAF", r + r},  // overlong slash
        Case{"\xED\xA0\x80", r + r + r},                                                           // a surrogate
        Case{"\xF4\x90\x80\x80", r + r + r + r},                                                   // past U+10FFFF
        Case{"ok\xC3\xA9", "ok\xC3\xA9"}}) {
    std::string values = std::string(1, static_cast<char>(c.bytes.size())) + c.bytes;
    // 4 bytes of length, 1 of type, then the text behind its length byte: for the single byte FF
    // that is 5 + 2 = 7.
    std::vector<uint8_t> frame = {static_cast<uint8_t>(5 + values.size()), 0, 0, 0, 1};
    frame.insert(frame.end(), values.begin(), values.end());
    MessageIn m(frame.data(), static_cast<uint32_t>(frame.size()));
    EXPECT_EQ(m.readStr(), c.text);
    EXPECT_EQ(static_cast<uint32_t>(m.ri), m.len);
  }
}
