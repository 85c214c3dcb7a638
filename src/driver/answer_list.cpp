// RespuestaQ and its readers.
#include "driver/answer_list.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "driver/driver_text.h"
#include "driver/exchange.h"
#include "platform/trace_internal.h"
#include "tallowbrindsey/driver.h"
#include "tallowbrindsey/printer.h"

namespace tallowbrindsey {

namespace {

// Replaced whole at the end of each exchange; readers take what is there.
std::mutex g_mutex;
std::shared_ptr<const std::vector<driver::AnswerRecord>> g_answers;

std::shared_ptr<const std::vector<driver::AnswerRecord>> Current() {
    std::lock_guard lock(g_mutex);
    return g_answers;
}

}  // namespace

namespace driver {

void ReplaceAnswerList(std::vector<AnswerRecord> answers) {
    for (auto& record : answers) {
        if (record.respuesta.size() <= kMaxAnswer) continue;
        record.rest.insert(0, record.respuesta, kMaxAnswer);
        record.respuesta.resize(kMaxAnswer);
    }
    auto list = std::make_shared<const std::vector<AnswerRecord>>(std::move(answers));
    std::lock_guard lock(g_mutex);
    g_answers.swap(list);
}

std::vector<AnswerRecord> FailureAnswer(std::string error) {
    return {{1, std::move(error)}, {2, {}}, {3, {}}, {4, {}}};
}

void ReplaceWithFailure(std::string error) { ReplaceAnswerList(FailureAnswer(std::move(error))); }

void StoreFailure(const std::string& error) noexcept {
    try {
        ReplaceWithFailure(error);
    } catch (...) {
        ClearAnswerList();
    }
}

bool IsFailureAnswer(const std::vector<AnswerRecord>& list) {
    for (const auto& record : list)
        if (record.id == 4) return record.respuesta.empty();
    return true;
}

void ClearAnswerList() {
    std::lock_guard lock(g_mutex);
    g_answers.reset();
}

std::optional<std::vector<AnswerRecord>> AnswerList() {
    const auto list = Current();
    if (!list) return std::nullopt;
    return *list;
}

namespace {
const AnswerRecord* Find(const std::vector<AnswerRecord>& list, std::int64_t position) {
    for (const auto& record : list)
        if (record.id == position) return &record;
    return nullptr;
}
}  // namespace

std::string AnswerAt(std::int32_t position) {
    const auto list = Current();
    const AnswerRecord* record = list ? Find(*list, position) : nullptr;
    return record ? record->respuesta : std::string{};
}

std::string GetExtraFieldAsGiven(std::int32_t n) {
    trace::Procedure procedure("GetExtraField");
    const auto list = Current();
    const AnswerRecord* record = list ? Find(*list, std::int64_t{n} + 4) : nullptr;
    return record ? record->respuesta + record->rest : std::string{};
}

}  // namespace driver

std::vector<std::string> LastAnswerList() {
    std::vector<std::string> texts;
    if (const auto list = Current())
        for (const auto& record : *list) texts.push_back(record.respuesta);
    return texts;
}

namespace {
// A reader export: nothing crosses it; out of memory reads as "".
template <typename Read>
std::string Reader(const char* name, Read read) noexcept {
    try {
        trace::Procedure procedure(name);
        return read();
    } catch (...) {
        return {};
    }
}
}  // namespace

std::string GetExtraField(std::int32_t n) {
    return Reader("GetExtraField", [n] {
        // n + 4 in 64 bits: no overflow at the ends of the range.
        const std::int64_t position = std::int64_t{n} + 4;
        return position > INT32_MAX ? std::string{} : driver::AnswerAt(static_cast<std::int32_t>(position));
    });
}

std::string StatusFiscal() {
    return Reader("StatusFiscal", [] { return driver::AnswerAt(2); });
}

std::string PrinterFiscal() {
    return Reader("PrinterFiscal", [] { return driver::AnswerAt(3); });
}

}  // namespace tallowbrindsey
