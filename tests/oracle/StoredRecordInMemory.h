// The stored record found in a track file held in memory: what the fuzzers and
// tests read a record back with.
#pragma once

#include <cstdint>
#include <span>

// The record stored in track's bytes, found as LocateStoredRecord finds it: an empty span when
// there is no record.
std::span<const std::uint8_t> FindStoredRecord(std::span<const std::uint8_t> track);
