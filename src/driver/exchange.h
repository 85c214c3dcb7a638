// The library-wide state of the exchange, as the exchange itself and the
// tests see it. The answer list's readers are in driver/answer_list.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/answer_list.h"

namespace tallowbrindsey::driver {

struct DataField {
    std::int32_t id = 0;   // the position, from 1
    std::string datafield; // at most 1203 characters
};

// DatosQ: the fields of the last command sent.
std::vector<DataField> FieldList();

// One exchange as Send makes it, for a command of the library's own: the
// fields are taken whole, not split at "|" (a "|" inside one stays in it),
// and the trace shows them as the driver receives them.
void SendFields(std::int32_t port, std::vector<std::string> fields);

// Replaces RespuestaQ as a whole (texts cut to 63999 characters).
void ReplaceAnswerList(std::vector<AnswerRecord> answers);

// No answer list, as before the first exchange.
void ClearAnswerList();

// DriverControl: 0 until the first exchange, then the control's number.
std::int32_t DriverControlNumber();
// SendThreadNo: the number of the thread of the last exchange; 0 before.
std::int32_t SendThreadNo();
// Back to the state at load (no answer list, DriverControl and SendThreadNo
// 0), for tests that run several cases in one process.
void ResetExchangeForTesting();

// The number the library gives the calling thread (from 1).
std::int32_t CurrentThreadNumber();

}  // namespace tallowbrindsey::driver
