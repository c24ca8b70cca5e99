#pragma once

#include <cstdint>

// The string numbers that the program looks up in the language libraries. 40000-40999 are
// texts shared by the product family, 45000-45999 the agent's own; the first number of each
// block is its base string, shown for a missing string of the block.
namespace TextId {

inline constexpr int32_t SharedBlock = 40000;
inline constexpr int32_t ButtonOK = 40004;
inline constexpr int32_t ButtonCancel = 40005;
inline constexpr int32_t ButtonYes = 40006;
inline constexpr int32_t ButtonNo = 40007;
inline constexpr int32_t ButtonHelp = 40008;
inline constexpr int32_t ButtonAbort = 40085;
inline constexpr int32_t ButtonRetry = 40086;
inline constexpr int32_t ButtonIgnore = 40087;

inline constexpr int32_t AgentBlock = 45000;
inline constexpr int32_t Directions = 45001;
inline constexpr int32_t MoveCaption = 45002;
inline constexpr int32_t MoveQuestion = 45003;
inline constexpr int32_t SeekCaption = 45004;
inline constexpr int32_t SeekQuestion = 45005;
inline constexpr int32_t AgentCancel = 45006;
inline constexpr int32_t PositionPrompt = 45007;

}  // namespace TextId
