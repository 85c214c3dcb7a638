// The simulated fiscal printer (tables of its commands in its header).
#include "tallowbrindsey/simulated_printer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>

#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey {

namespace {

using Answer = SimulatedPrinter::Answer;

enum Code : std::int32_t { kAccepted = 0, kUnknown = 1, kNotValidNow = 2, kBadField = 3 };
constexpr std::int32_t kRejectedBit = 0x0001;
constexpr std::int32_t kFiscalOpenBit = 0x1000;
constexpr std::int32_t kNonFiscalOpenBit = 0x2000;
constexpr std::int32_t kDrawerOpenBit = 0x0008;

struct Command {
    std::string code;
    std::vector<std::string> fields;  // [0] the code, [1] the extension word, then the data
    const std::string& Field(std::size_t n) const {  // from 1, as in the tables
        static const std::string kNone;
        return n >= 1 && n <= fields.size() ? fields[n - 1] : kNone;
    }
};

struct Document {
    std::string family;  // the prefix: "0B", "0A", ...
    std::int32_t items = 0;
    std::int64_t total = 0;  // in 1/10000
    std::int64_t paid = 0;
};

struct Conversation {
    std::string follow_up;  // "0814", "0970" or "08F4"
    std::string close;      // "0815", "0971" or "08F5"
    std::vector<std::string> chunks;
    std::size_t next = 0;
};

struct Printer {
    std::optional<Document> document;
    std::map<std::string, std::int32_t> last_numbers;  // by family prefix
    std::int32_t last_z = 0;
    std::int32_t last_x = 0;
    std::int64_t day_total = 0;
    std::int32_t day_documents = 0;
    std::chrono::seconds clock_offset{0};
    std::map<std::string, std::string> lines;  // "0508:1" -> text
    std::optional<Conversation> conversation;
    std::int32_t last_return_code = 0;
    bool drawer_open = false;
    // Settings.
    std::int32_t busy_polls = 0;
    std::string open_port_error;
    std::int32_t report_chunks = 3;
};

std::mutex g_mutex;
Printer g_printer;

// --- texts and numbers -------------------------------------------------

bool IsHexWord(const std::string& text) {
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A decimal text in 1/10000 ("2.5" -> 25000); none when it is not one.
std::optional<std::int64_t> ReadDecimal(const std::string& text) {
    const std::string t = Clip(text.substr(std::min(text.find_first_not_of(' '), text.size())));
    std::size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (negative) ++i;
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int places = 0;
    bool digits = false;
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, digits = true) {
        whole = whole * 10 + (t[i] - '0');
        if (whole > 100'000'000'000LL) return std::nullopt;
    }
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, digits = true)
            if (places < 4) fraction = fraction * 10 + (t[i] - '0'), ++places;
    }
    if (!digits || i != t.size()) return std::nullopt;
    for (; places < 4; ++places) fraction *= 10;
    const std::int64_t value = whole * 10000 + fraction;
    return negative ? -value : value;
}

std::optional<std::int64_t> ReadWhole(const std::string& text) {
    const auto value = ReadDecimal(text);
    if (!value || *value % 10000) return std::nullopt;
    return *value / 10000;
}

// 1/10000 -> "24.69", rounded half away from zero.
std::string Money(std::int64_t amount) {
    const bool negative = amount < 0;
    const std::int64_t cents = ((negative ? -amount : amount) + 50) / 100;
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", negative ? "-" : "", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return text;
}

std::string Number(std::int64_t n) { return std::to_string(n); }

std::tm Now(const Printer& p) {
    const std::time_t now =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + p.clock_offset);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

std::string Format(const std::tm& tm, const char* format) {
    char text[16];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

// --- answers -------------------------------------------------------------

Answer Ok(std::vector<std::string> extra = {}) { return Answer{kAccepted, 0, 0, std::move(extra)}; }
Answer Fail(std::int32_t code) { return Answer{code, 0, 0, {}}; }

bool FiscalFamily(const std::string& family) { return family == "0B" || family == "0A" || family == "0D"; }

// --- document commands ---------------------------------------------------

using Handler = Answer (*)(Printer&, const Command&, const std::string& family);

Answer Open(Printer& p, const Command&, const std::string& family) {
    p.document = Document{family};
    return Ok();
}

// Amounts and a document's totals stay within +-kMaxAmount (1/10000);
// a command that would take one beyond is a bad field.
constexpr std::int64_t kMaxAmount = 1'000'000'000'000'000;  // 100 000 000 000.0000
constexpr std::int64_t kMaxDayTotal = 1000 * kMaxAmount;

std::optional<std::int64_t> Sum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum) || sum > kMaxAmount || sum < -kMaxAmount) return std::nullopt;
    return sum;
}

Answer Item(Printer& p, const Command& c, const std::string&) {
    const auto quantity = ReadDecimal(c.Field(8));
    const auto price = ReadDecimal(c.Field(9));
    if (!quantity || !price) return Fail(kBadField);
    std::int64_t product = 0;  // the price comes x10000
    if (__builtin_mul_overflow(*quantity, *price / 10000, &product)) return Fail(kBadField);
    const auto total = Sum(p.document->total, product / 10000);
    if (!total || product / 10000 > kMaxAmount || product / 10000 < -kMaxAmount) return Fail(kBadField);
    p.document->total = *total;
    ++p.document->items;
    return Ok({Number(p.document->items), Money(p.document->total)});
}

Answer Subtotal(Printer& p, const Command&, const std::string&) {
    return Ok({Number(p.document->items), Money(p.document->total)});
}

Answer Discount(Printer& p, const Command& c, const std::string&) {
    const auto amount = ReadDecimal(c.Field(4));
    const auto total = amount ? Sum(p.document->total, -*amount) : std::nullopt;
    if (!total) return Fail(kBadField);
    p.document->total = *total;
    return Ok({Money(p.document->total)});
}

Answer OtherTax(Printer& p, const Command&, const std::string&) { return Ok({Money(p.document->total)}); }

Answer Payment(Printer& p, const Command& c, const std::string&) {
    const auto amount = ReadDecimal(c.Field(9));
    const auto paid = amount ? Sum(p.document->paid, *amount) : std::nullopt;
    if (!paid) return Fail(kBadField);
    p.document->paid = *paid;
    return Ok({Money(p.document->total), Money(std::max<std::int64_t>(p.document->total - p.document->paid, 0))});
}

Answer Close(Printer& p, const Command&, const std::string& family) {
    const std::int32_t number = ++p.last_numbers[family];
    // The day's total holds at its end rather than wrap.
    if (FiscalFamily(family)) p.day_total = std::clamp(p.day_total + p.document->total, -kMaxDayTotal, kMaxDayTotal);
    ++p.day_documents;
    p.document.reset();
    return Ok({Number(number)});
}

Answer Cancel(Printer& p, const Command&, const std::string&) {
    p.document.reset();
    return Ok();
}

Answer Accept(Printer&, const Command&, const std::string&) { return Ok(); }
Answer TextLines(Printer&, const Command&, const std::string&) { return Ok(); }

Answer LastAnswer(Printer& p, const Command&, const std::string&) { return Ok({Number(p.last_return_code)}); }

Answer InProgress(Printer& p, const Command&, const std::string&) {
    if (!p.document) return Ok({"", "0", Money(0)});
    return Ok({p.document->family + "01", Number(p.document->items), Money(p.document->total)});
}

enum class Needs { Nothing, NoDocument, AnyDocument, OwnDocument };

bool HasFamily(std::string_view families, std::string_view family) {
    for (std::size_t at = 0; at + 2 <= families.size(); at += 3)
        if (families.substr(at, 2) == family) return true;
    return false;
}

struct DocumentRow {
    const char* command;
    const char* families;  // prefixes separated by blanks
    Needs needs;
    Handler handler;
};

const DocumentRow kDocumentCommands[] = {
    {"01", "0B 0A 0D 10 0E", Needs::NoDocument, Open},
    {"02", "0E", Needs::AnyDocument, TextLines},
    {"02", "0B 0A 0D 10", Needs::OwnDocument, Item},
    {"03", "0E", Needs::AnyDocument, TextLines},
    {"03", "0B 0A 0D 10", Needs::OwnDocument, Subtotal},
    {"04", "0B 0A 0D 10", Needs::OwnDocument, Discount},
    {"05", "0B 0A 0D 10", Needs::OwnDocument, Payment},
    {"06", "0B 0A 0D 10 0E", Needs::OwnDocument, Close},
    {"07", "0B 0A 0D 10", Needs::OwnDocument, Cancel},
    {"08", "10", Needs::Nothing, Accept},
    {"0A", "0B 0A 0D 10 0E", Needs::Nothing, InProgress},
    {"10", "0B 0A 0D 10 0E", Needs::Nothing, LastAnswer},
    {"20", "0B 0A 0D", Needs::OwnDocument, OtherTax},
};

// --- fixed commands ------------------------------------------------------

using FixedHandler = Answer (*)(Printer&, const Command&);

std::vector<std::string> Chunks(const Printer& p, const Command& c, const std::string& title) {
    std::vector<std::string> chunks;
    const auto count = std::max(p.report_chunks, 1);
    for (std::int32_t i = 1; i <= count; ++i) {
        if (i == 1)
            chunks.push_back(title + " " + Clip(c.Field(3)) + " " + Clip(c.Field(4)) + "\r\n");
        else
            chunks.push_back("Linea " + Number(i) + " de " + Number(count) + "\r\n");
    }
    return chunks;
}

Answer NextChunk(Printer& p) {
    Conversation& talk = *p.conversation;
    if (talk.next >= talk.chunks.size()) return Ok({"", "N"});
    std::string chunk = talk.chunks[talk.next++];
    return Ok({std::move(chunk), talk.next < talk.chunks.size() ? "S" : "N"});
}

template <const char* kFollowUp, const char* kClose, const char* kFile, const char* kTitle>
Answer OpenReport(Printer& p, const Command& c) {
    p.conversation = Conversation{kFollowUp, kClose, Chunks(p, c, kTitle)};
    return Ok({kFile});
}

Answer OpenDuplicate(Printer& p, const Command& c) {
    p.conversation = Conversation{"08F4", "08F5", Chunks(p, c, "DUPLICADO")};
    return NextChunk(p);
}

Answer FollowUp(Printer& p, const Command& c) {
    if (!p.conversation || p.conversation->follow_up != c.code) return Fail(kNotValidNow);
    return NextChunk(p);
}

Answer CloseConversation(Printer& p, const Command& c) {
    if (!p.conversation || p.conversation->close != c.code) return Fail(kNotValidNow);
    p.conversation.reset();
    return Ok();
}

Answer SetDateTime(Printer& p, const Command& c) {
    const std::string date = Clip(c.Field(3));
    const std::string time = Clip(c.Field(4));
    const auto digits = [](const std::string& t) {
        return t.size() == 6 && std::all_of(t.begin(), t.end(), [](unsigned char ch) { return std::isdigit(ch); });
    };
    if (!digits(date) || !digits(time)) return Fail(kBadField);
    std::tm tm{};
    tm.tm_year = 100 + std::stoi(date.substr(0, 2));
    tm.tm_mon = std::stoi(date.substr(2, 2)) - 1;
    tm.tm_mday = std::stoi(date.substr(4, 2));
    tm.tm_hour = std::stoi(time.substr(0, 2));
    tm.tm_min = std::stoi(time.substr(2, 2));
    tm.tm_sec = std::stoi(time.substr(4, 2));
    tm.tm_isdst = -1;
    if (tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59)
        return Fail(kBadField);
    const std::time_t wanted = std::mktime(&tm);
    if (wanted == -1) return Fail(kBadField);
    p.clock_offset = std::chrono::seconds(wanted - std::time(nullptr));
    return Ok();
}

Answer GetDateTime(Printer& p, const Command&) {
    const std::tm now = Now(p);
    return Ok({Format(now, "%y%m%d"), Format(now, "%H%M%S")});
}

// Lines kept by (command that sets them, line number).
template <const char* kSetCode, std::size_t kLineField>
Answer SetLine(Printer& p, const Command& c) {
    const auto line = ReadWhole(c.Field(kLineField));
    if (!line) return Fail(kBadField);
    p.lines[std::string(kSetCode) + ":" + Number(*line)] = c.Field(kLineField + 1);
    return Ok();
}

template <const char* kSetCode, std::size_t kLineField>
Answer GetLine(Printer& p, const Command& c) {
    const auto line = ReadWhole(c.Field(kLineField));
    if (!line) return Fail(kBadField);
    const auto it = p.lines.find(std::string(kSetCode) + ":" + Number(*line));
    return Ok({it == p.lines.end() ? std::string{} : it->second});
}

Answer ZClosing(Printer& p, const Command&) {
    p.day_total = 0;
    p.day_documents = 0;
    return Ok({Number(++p.last_z)});
}

Answer XClosing(Printer& p, const Command&) { return Ok({Number(++p.last_x)}); }

Answer Counters(Printer& p, const Command&) {
    std::vector<std::string> extra{Number(p.last_z), Number(p.last_x)};
    for (const char* family : {"0B", "0A", "0D", "10", "0E"}) extra.push_back(Number(p.last_numbers[family]));
    return Ok(std::move(extra));
}

Answer State(Printer& p, const Command&) {
    if (!p.document) return Ok({"", "0"});
    return Ok({p.document->family + "01", Number(p.document->items)});
}

Answer Drawer(Printer& p, const Command&) {
    p.drawer_open = true;
    return Ok();
}

Answer Plain(Printer&, const Command&) { return Ok(); }

constexpr char k0508[] = "0508", k050A[] = "050A", k050E[] = "050E";
constexpr char k0814[] = "0814", k0815[] = "0815", k0970[] = "0970", k0971[] = "0971";
constexpr char kAuditFile[] = "AUDITORIA.TXT", kReportFile[] = "REPORTE.TXT";
constexpr char kAuditTitle[] = "AUDITORIA", kReportTitle[] = "REPORTE";

struct FixedRow {
    const char* code;
    Needs needs;
    FixedHandler handler;
};

const FixedRow kFixedCommands[] = {
    {"0001", Needs::Nothing, State},
    {"0005", Needs::Nothing, [](Printer&, const Command&) { return Ok({"SIMULADA", "SIM0000001"}); }},
    {"020A", Needs::Nothing, [](Printer&, const Command&) { return Ok({"TM-SIMULADA", "1.00"}); }},
    {"0210", Needs::NoDocument, Plain},
    {"0240", Needs::Nothing, [](Printer&, const Command&) { return Ok({""}); }},
    {"0402", Needs::Nothing, [](Printer&, const Command&) { return Ok({"SIM0000001", "260101"}); }},
    {"0501", Needs::NoDocument, SetDateTime},
    {"0502", Needs::Nothing, GetDateTime},
    {"0504", Needs::NoDocument, Plain},
    {"0505", Needs::NoDocument, Plain},
    {"0507", Needs::Nothing, [](Printer&, const Command&) { return Ok({"30000000007", "0001", "260101"}); }},
    {"0508", Needs::NoDocument, SetLine<k0508, 3>},
    {"0509", Needs::Nothing, GetLine<k0508, 3>},
    {"050A", Needs::NoDocument, SetLine<k050A, 3>},
    {"050B", Needs::Nothing, GetLine<k050A, 3>},
    {"050E", Needs::NoDocument, SetLine<k050E, 2>},
    {"050F", Needs::Nothing, GetLine<k050E, 2>},
    {"0701", Needs::Nothing, Plain},
    {"0702", Needs::Nothing, Plain},
    {"0707", Needs::Nothing, Drawer},
    {"0801", Needs::NoDocument, ZClosing},
    {"0802", Needs::NoDocument, XClosing},
    {"0803", Needs::Nothing, [](Printer& p, const Command&) { return Ok({Money(p.day_total), Number(p.day_documents)}); }},
    {"080A", Needs::Nothing,
     [](Printer& p, const Command&) { return Ok({Number(p.last_z + 1), Number(p.day_documents), Money(p.day_total)}); }},
    {"080B", Needs::Nothing, [](Printer&, const Command&) { return Ok({Money(0)}); }},
    {"080C", Needs::Nothing, [](Printer&, const Command&) { return Ok({Money(0)}); }},
    {"0830", Needs::Nothing, Counters},
    {"0915", Needs::Nothing, [](Printer& p, const Command&) { return Ok({Number(p.last_z), Number(3650 - p.last_z)}); }},
    {"0812", Needs::NoDocument, OpenReport<k0814, k0815, kAuditFile, kAuditTitle>},
    {"0813", Needs::NoDocument, OpenReport<k0814, k0815, kAuditFile, kAuditTitle>},
    {"0814", Needs::Nothing, FollowUp},
    {"0815", Needs::Nothing, CloseConversation},
    {"0951", Needs::NoDocument, OpenReport<k0970, k0971, kReportFile, kReportTitle>},
    {"0952", Needs::NoDocument, OpenReport<k0970, k0971, kReportFile, kReportTitle>},
    {"0970", Needs::Nothing, FollowUp},
    {"0971", Needs::Nothing, CloseConversation},
    {"08F0", Needs::NoDocument, OpenDuplicate},
    {"08F4", Needs::Nothing, FollowUp},
    {"08F5", Needs::Nothing, CloseConversation},
};

// --- one command ---------------------------------------------------------

Answer Run(Printer& p, const Command& c) {
    if (!IsHexWord(c.code)) return Fail(kBadField);
    const std::string family = c.code.substr(0, 2);
    const std::string command = c.code.substr(2);
    for (const auto& row : kDocumentCommands) {
        if (command != row.command || !HasFamily(row.families, family)) continue;
        if (row.needs == Needs::NoDocument && p.document) return Fail(kNotValidNow);
        if (row.needs == Needs::AnyDocument && !p.document) return Fail(kNotValidNow);
        if (row.needs == Needs::OwnDocument && (!p.document || p.document->family != family))
            return Fail(kNotValidNow);
        return row.handler(p, c, family);
    }
    for (const auto& row : kFixedCommands) {
        if (c.code != row.code) continue;
        if (row.needs == Needs::NoDocument && p.document) return Fail(kNotValidNow);
        return row.handler(p, c);
    }
    return Fail(kUnknown);
}

Answer RunFields(Printer& p, const std::vector<std::string>& fields) {
    Command c{fields.empty() ? std::string{} : Upper(fields.front()), fields};
    p.drawer_open = false;
    Answer answer = Run(p, c);
    p.last_return_code = answer.return_code;
    if (answer.return_code != kAccepted) {
        answer.extra_fields.clear();
        answer.fiscal_status |= kRejectedBit;
    }
    if (p.document) answer.fiscal_status |= FiscalFamily(p.document->family) ? kFiscalOpenBit : kNonFiscalOpenBit;
    if (p.drawer_open) answer.printer_status |= kDrawerOpenBit;
    return answer;
}

Answer RunText(Printer& p, const std::string& text) {
    StringTheory split(text);
    split.Split("|");
    return RunFields(p, split.Lines());
}

// --- the driver object -------------------------------------------------------

class SimulatedDriver final : public FiscalDriver {
public:
    void SetLog(const std::string&, std::int32_t) override {}
    void SetProtocolType(std::int32_t) override {}
    void SetComPort(std::int32_t) override {}
    void SetBaudRate(std::int32_t) override {}
    void OpenPort() override {
        std::lock_guard lock(g_mutex);
        open_ = g_printer.open_port_error.empty();
        last_error_ = open_ ? "0" : g_printer.open_port_error;
    }
    std::string LastError() override { return last_error_; }
    void SendCommandComplete(const std::string& command) override {
        StringTheory split(command);
        split.Split("|");
        SendCommandFields(split.Lines());
    }
    void SendCommandFields(const std::vector<std::string>& fields) override {
        if (!open_) {
            last_error_ = "3";
            answer_ = Answer{};
            return;
        }
        {
            std::lock_guard lock(g_mutex);
            answer_ = RunFields(g_printer, fields);
            busy_ = g_printer.busy_polls;
        }
        if (sink_) sink_->OnEvent("CommandComplete");
    }
    std::string State() override {
        if (busy_ > 0) {
            --busy_;
            return "2";
        }
        return "0";
    }
    std::string FiscalStatus() override { return Number(answer_.fiscal_status); }
    std::string PrinterStatus() override { return Number(answer_.printer_status); }
    std::string ReturnCode() override { return Number(answer_.return_code); }
    std::string ExtraFieldsCount() override { return Number(static_cast<std::int64_t>(answer_.extra_fields.size())); }
    std::string GetExtraField(const std::string& n) override {
        const auto index = ReadWhole(n);
        if (!index || *index < 1 || *index > static_cast<std::int64_t>(answer_.extra_fields.size())) return {};
        return answer_.extra_fields[static_cast<std::size_t>(*index - 1)];
    }
    void ClosePort() override { open_ = false; }
    void SetEventSink(DriverEventSink* sink) override { sink_ = sink; }

private:
    bool open_ = false;
    std::string last_error_ = "0";
    Answer answer_;
    std::int32_t busy_ = 0;
    DriverEventSink* sink_ = nullptr;
};

}  // namespace

DriverFactory SimulatedPrinter::Factory() {
    return []() -> std::unique_ptr<FiscalDriver> { return std::make_unique<SimulatedDriver>(); };
}

SimulatedPrinter::Answer SimulatedPrinter::Execute(const std::string& command) {
    std::lock_guard lock(g_mutex);
    return RunText(g_printer, command);
}

void SimulatedPrinter::SetBusyPolls(std::int32_t polls) {
    std::lock_guard lock(g_mutex);
    g_printer.busy_polls = std::max(polls, 0);
}

void SimulatedPrinter::FailOpenPort(const std::string& last_error) {
    std::lock_guard lock(g_mutex);
    g_printer.open_port_error = last_error;
}

void SimulatedPrinter::SetReportChunks(std::int32_t chunks) {
    std::lock_guard lock(g_mutex);
    g_printer.report_chunks = std::max(chunks, 1);
}

void SimulatedPrinter::Reset() {
    std::lock_guard lock(g_mutex);
    g_printer = Printer{};
}

}  // namespace tallowbrindsey
