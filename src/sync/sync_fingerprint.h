// The contents that decide whether an appointment changed since the last
// sync: date, time, duration (untimed ones too: it goes to the server as
// X-LUMORASK-DURATION), area, department, text and rule. Always taken of
// what the store holds, so that what the store made of a server event is
// never mistaken for a change made here.
#pragma once

#include <cstdint>

#include "store/appointment_record.h"

std::uint64_t syncFingerprint(const AppointmentRecord& record);
// The fingerprint as the first version of LUMOSYNC.DAT kept it: an untimed
// appointment's duration left out.
std::uint64_t syncFingerprintOfFirstVersion(const AppointmentRecord& record);
