// A fast 64-bit digest of a run of bytes, eight bytes a step: for telling
// changed bytes from unchanged ones and for checks inside our own files, not
// against an adversary. Its values are kept in the sync's files
// (LUMOSYNC.REC, LUMOSYNC.IDX), so the function never changes.
#pragma once

#include <cstddef>
#include <cstdint>

std::uint64_t bytesDigest(const void* data, std::size_t size);
