// A recording the score service has not yet taken, kept in the save folder until it has
// (data/outbox/D.up, D its digest), so that an upload cut by a quit or a restart goes at
// the next start: "KUPL", a format byte (1), the check value of its result (a length byte
// and its characters), then the recording's bytes.
#pragma once

#include "scores/score_client.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace scores {

constexpr const char* kOutboxFolder = "data/outbox";
constexpr const char* kKeptUploadSuffix = ".up";
// More are not kept: the oldest go first to a service that never takes them.
constexpr size_t kMostKeptUploads = 16;

std::vector<uint8_t> EncodeKeptUpload(const RunUpload& upload);
// Nothing for bytes of another kind, a check value that is not printable text, or a
// recording longer than `mostRunBytes`; the digest is the recording's own.
std::optional<RunUpload> DecodeKeptUpload(std::span<const uint8_t> bytes, size_t mostRunBytes);

} // namespace scores
