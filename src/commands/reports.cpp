// The conversations of several commands: the audits and report downloads,
// which gather the printer's chunks into a report file, and the duplicate.
#include <algorithm>
#include <array>
#include <atomic>

#include "commands/command_text.h"
#include "commands/copier.h"
#include "commands/extension.h"
#include "commands/layer_state.h"
#include "commands/operations.h"
#include "commands/own_record.h"
#include "commands/report_file.h"
#include "api/library.h"
#include "driver/answer_list.h"
#include "driver/exchange.h"
#include "platform/atomic_file.h"
#include "platform/text.h"
#include "platform/trace_internal.h"
#include "tallowbrindsey/printer.h"
#include "tallowbrindsey/reports.h"
#include "tallowbrindsey/string_theory.h"

namespace tallowbrindsey {

namespace {
std::atomic<std::int32_t> g_follow_up_limit{kDefaultReportFollowUpLimit};
std::atomic<std::int64_t> g_byte_limit{kDefaultReportByteLimit};
}  // namespace

void SetReportFollowUpLimit(std::int32_t limit) { g_follow_up_limit.store(std::max(limit, 0)); }
std::int32_t ReportFollowUpLimit() { return g_follow_up_limit.load(); }

void SetReportByteLimit(std::int64_t limit) { g_byte_limit.store(std::max<std::int64_t>(limit, 0)); }
std::int64_t ReportByteLimit() { return g_byte_limit.load(); }

namespace commands {

namespace {

// A command without data: its code and its extension word.
struct Command {
    std::string_view code;
    std::string_view extension;
};

enum class Word {
    kAudit,     // the audits' fixed word, by EXT1A2
    kDownload,  // the extension word builder's
};

enum class Path {
    kFiscalCommand,  // through SendFiscalCommand, with its step lines
    kSendDirectly,   // the text alone, handed to Send
};

const Layout kOpcionesReporte{
    {"EXT1A2", field::Text(6)},
};

const Layout kRangoFechas{
    {"FECHAINICIAL", field::Text(8)},
    {"FECHAFINAL", field::Text(8)},
};

const Layout kRangoZetas{
    {"ZINICIAL", field::Text(6)},
    {"ZFINAL", field::Text(6)},
};

struct Download {
    std::string_view name;
    std::string_view opening;  // its word by `word`, its data the range record
    Word word;
    const Layout* range;
    Command follow_up;
    Command closing;
    Path follow_up_and_closing;
    bool traces_report;  // the "sInforme" lines
};

const std::array<Download, 4> kDownloads{{
    {"AuditoriaFecha", "0812", Word::kAudit, &kRangoFechas, {"0814", "0000"}, {"0815", "0000"}, Path::kFiscalCommand, false},
    {"AuditoriaZeta", "0813", Word::kAudit, &kRangoZetas, {"0814", "0000"}, {"0815", "0000"}, Path::kFiscalCommand, false},
    {"DescargarReporteFecha", "0951", Word::kDownload, &kRangoFechas, {"0970", "0000"}, {"0971", "0000"}, Path::kSendDirectly, false},
    {"DescargarReportezeta", "0952", Word::kDownload, &kRangoZetas, {"0970", "0000"}, {"0971", "0000"}, Path::kFiscalCommand, true},
}};

// The duplicate's opening carries the caller's record as it is.
struct Duplicate {
    Command opening;
    Command follow_up;
    Command closing;
};
constexpr Duplicate kDuplicado{{"08F0", "0001"}, {"08F4", "0000"}, {"08F5", "0000"}};

// The audits' word by the number EXT1A2 spells; any other number, a blank
// or a text that is no number gives the first row's.
struct AuditWord {
    std::int64_t number;
    std::string_view word;
};
constexpr std::array<AuditWord, 2> kAuditWords{{
    {1, "0001"},
    {3, "0003"},
}};

std::string AuditWordOf(const OwnRecord& opciones) {
    const Field* field = opciones.GetLayout().Find("EXT1A2");
    const Decimal number = ValueNumber(opciones.AsSource(), field->type, field->offset);
    for (const AuditWord& row : kAuditWords)
        if (number == Decimal::FromInt(row.number)) return std::string(row.word);
    return std::string(kAuditWords.front().word);
}

void SendCommand(Call& call, const Command& command, Path path) {
    if (path == Path::kFiscalCommand) {
        SendFiscalCommand(call, command.code, command.extension, nullptr);
        return;
    }
    call.command_text.assign(command.code).append("|").append(command.extension);
    StringTheory text(call.command_text);
    Send(State().printer_com_port, text);
}

// Extra field 2 of the last answer says that more follows.
bool MoreFollows() { return Clip(GetExtraField(2)) == "S"; }

// Keeps the answer of the first exchange of a conversation that the printer
// refused (a return code other than 0) or that had no printer answer (the
// failure form): the conversation then asks for nothing more, and that
// answer, not the closing's, is what the host gets.
class Conversation {
public:
    // After each exchange but the closing. False once one has failed.
    bool Check() {
        if (!failed_ && driver::AnswerAt(4) != "0") {
            failed_ = true;
            answer_ = driver::AnswerList();
        }
        return !failed_;
    }
    bool Ok() const { return !failed_; }
    // After the closing command.
    void PutBackTheFailure() {
        if (!failed_) return;
        if (answer_)
            driver::ReplaceAnswerList(std::move(*answer_));
        else
            driver::ClearAnswerList();
    }

private:
    bool failed_ = false;
    std::optional<std::vector<driver::AnswerRecord>> answer_;
};

// The printer's name as a failure text shows it: control characters and
// "|" as "?", so the answer text keeps its items.
std::string Shown(std::string_view name) {
    std::string shown(name);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '|') c = '?';
    return shown;
}

constexpr const char* kFileNotWritten = "Error: report file not written";
constexpr const char* kReportCut = "Error: report cut at the byte limit";

// A failure text of a download and the file's name.
std::string DownloadFailure(const char* error, const std::string& name) {
    const auto plain = PlainFileName(name);
    const std::string shown = Clip(Shown(plain ? *plain : name));
    return shown.empty() ? std::string(error) : std::string(error) + ": " + shown;
}

}  // namespace

std::string ReportFileNameOf(std::string_view answer) {
    answer = answer.substr(0, answer.find('\0'));
    return std::string(answer.substr(0, kReportFileNameMax));
}

std::optional<std::string> PlainFileName(std::string_view name) {
    name = text::Trim(name);
    if (const auto separator = name.find_last_of("\\/:"); separator != std::string_view::npos)
        name.remove_prefix(separator + 1);
    // A leading "." also covers "." and "..", hidden files and the
    // temporary files of the atomic write.
    if (name.empty() || name.front() == '.') return std::nullopt;
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    if (std::any_of(name.begin(), name.end(), control)) return std::nullopt;
    if (api::IsOwnFile(name)) return std::nullopt;
    return std::string(name);
}

bool SaveReport(std::string_view name, std::string_view report) {
    const auto plain = PlainFileName(name);
    return plain && platform::WriteFileAtomically("./" + *plain, report);
}

std::optional<std::string> RunReportDownload(Call& call, std::string_view name) {
    const auto row = std::find_if(kDownloads.begin(), kDownloads.end(),
                                  [&](const Download& download) { return download.name == name; });
    if (row == kDownloads.end()) return std::nullopt;

    OwnRecord opciones(kOpcionesReporte);
    CopyGroupByNames(call, opciones);
    State().extendido = row->word == Word::kAudit ? AuditWordOf(opciones) : BuildExtension(opciones, name);
    OwnRecord range(*row->range);
    CopyGroupByNames(call, range);
    const Source data = range.AsSource();
    SendFiscalCommand(call, row->opening, State().extendido, &data);
    State().report_file_name = ReportFileNameOf(GetExtraField(1));
    Conversation conversation;
    conversation.Check();

    // The first follow-up goes out whatever field 2 of the opening answer
    // said. At most ReportByteLimit() bytes are kept.
    const auto byte_limit = static_cast<std::uint64_t>(ReportByteLimit());
    std::string report;
    bool cut = false;
    const auto follow_up = [&] {
        SendCommand(call, row->follow_up, row->follow_up_and_closing);
        if (!conversation.Check()) return false;
        // Whole, from the driver's own text: trailing blanks and what lies
        // past the answer list's 63999 characters belong to the report.
        const std::string chunk = driver::GetExtraFieldAsGiven(1);
        const std::size_t room = byte_limit - std::min<std::uint64_t>(byte_limit, report.size());
        cut = chunk.size() > room;
        report.append(chunk, 0, std::min(chunk.size(), room));
        return !cut;
    };
    bool going = conversation.Ok() && follow_up();
    if (going && row->traces_report) trace::Step("sInforme=", report);
    const std::int32_t limit = ReportFollowUpLimit();
    for (std::int32_t more = 0; going && more < limit && MoreFollows(); ++more) {
        if (report.size() >= byte_limit) {
            cut = true;
            break;
        }
        going = follow_up();
        if (going && row->traces_report) trace::Step("sInforme1=", report);
    }
    if (row->traces_report) trace::Step("sInforme2=", report);

    // A refused or cancelled exchange leaves the last good report as it
    // was; a report that cannot be saved does not keep the printer in the
    // conversation.
    const bool saved = conversation.Ok() && SaveReport(State().report_file_name, report);
    SendCommand(call, row->closing, row->follow_up_and_closing);
    if (!conversation.Ok()) {
        conversation.PutBackTheFailure();
    } else if (!saved || cut) {
        driver::StoreFailure(DownloadFailure(saved ? kReportCut : kFileNotWritten, State().report_file_name));
    }
    return std::nullopt;
}

std::optional<std::string> EmitirDuplicado(Call& call, std::string_view) {
    const Source request{call.request};
    SendFiscalCommand(call, kDuplicado.opening.code, kDuplicado.opening.extension, &request);
    trace::Step("GetExtraField(1)=", GetExtraField(1));
    trace::Step("GetExtraField(2)=", GetExtraField(2));
    Conversation conversation;
    conversation.Check();
    const std::int32_t limit = ReportFollowUpLimit();
    for (std::int32_t more = 0; conversation.Ok() && more < limit && MoreFollows(); ++more) {
        SendCommand(call, kDuplicado.follow_up, Path::kFiscalCommand);
        conversation.Check();
    }
    if (conversation.Ok()) {
        SendCommand(call, kDuplicado.follow_up, Path::kFiscalCommand);
        conversation.Check();
    }
    SendCommand(call, kDuplicado.closing, Path::kFiscalCommand);
    conversation.PutBackTheFailure();
    return std::nullopt;
}

}  // namespace commands

}  // namespace tallowbrindsey
