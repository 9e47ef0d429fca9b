// The three forms in which appointments travel through the clipboard, and
// the layout of the "RASKTK2" block.
//
// "LUMORASK": the 136-byte appointment records (store/appointment_record.h)
// back to back, text in Windows-1252, `status` 0 in every record but the
// last, which has -1; the block is one byte longer than the records.
//
// "RASKTK2": one 296-byte block per appointment, back to back:
//   offset size meaning
//   0      4    end mark, little-endian: -1 in the last block, 0 otherwise
//   4      1    key length: 6 (0: the block carries no date)
//   5      4    date (day number), big-endian
//   9      2    start time as hour and minute bytes; FF FF = no start time
//   11     8    zero
//   19     17   the recurrence rule block of the record, unchanged
//   36     2    duration in minutes, little-endian
//   38     2    zero
//   40     1    text length L (this program writes at most 100)
//   41     255  the L text characters (Windows-1252), zeros behind them
// Department and area are not carried. The block is one byte longer than
// its entries.
//
// Plain text: one list line per appointment (views/list_line.h), each
// followed by CR LF, and one zero byte after the last.
#pragma once

#include <cstddef>

constexpr char kLumoraskFormatName[] = "LUMORASK";
constexpr char kRasktk2FormatName[] = "RASKTK2";

constexpr std::size_t kRasktk2BlockSize = 296;
constexpr std::size_t kRasktk2EndMark = 0;
constexpr std::size_t kRasktk2KeyLength = 4;
constexpr std::size_t kRasktk2Date = 5;
constexpr std::size_t kRasktk2Hour = 9;
constexpr std::size_t kRasktk2Minute = 10;
constexpr std::size_t kRasktk2Rule = 19;
constexpr std::size_t kRasktk2Duration = 36;
constexpr std::size_t kRasktk2TextLength = 40;
constexpr std::size_t kRasktk2Text = 41;
constexpr std::size_t kRasktk2TextRoom = 255;
constexpr unsigned char kRasktk2KeySize = 6;
