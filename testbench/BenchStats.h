#pragma once
#include <atomic>
#include <cstdint>

// What the bench has done since start, for its front end: counted on the main thread and on the transport
// threads alike.
struct BenchStats {
  static inline std::atomic<uint64_t> connected{0};        // connections reported up
  static inline std::atomic<uint64_t> placed{0};           // clients given their id by a full state
  static inline std::atomic<uint64_t> killed{0};           // clients named by a kill record
  static inline std::atomic<uint64_t> lost{0};             // clients whose connection was lost (or never came up)
  static inline std::atomic<uint64_t> replaced{0};         // dead clients replaced by fresh ones
  static inline std::atomic<uint64_t> messagesIn{0};       // messages handed to a client
  static inline std::atomic<uint64_t> messagesOut{0};      // messages written to a connection
  static inline std::atomic<uint64_t> sendsDropped{0};     // messages dropped by an inactive manager
  static inline std::atomic<uint64_t> writesFailed{0};     // writes that failed
  static inline std::atomic<uint64_t> framesRefused{0};    // incoming frames of an impossible length
  static inline std::atomic<uint64_t> messagesRefused{0};  // messages too short for their type

  static void reset() {
    for (auto* c : {&connected, &placed, &killed, &lost, &replaced, &messagesIn, &messagesOut, &sendsDropped,
                    &writesFailed, &framesRefused, &messagesRefused})
      c->store(0);
  }
};
