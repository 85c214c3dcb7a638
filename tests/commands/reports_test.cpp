// The audits, report downloads and the duplicate: the commands of each
// conversation in order, the report file they leave, and the bound on a
// printer that always says that more follows.
#include <gmock/gmock.h>

#include <filesystem>
#include <set>

#include "commands/answer_text.h"
#include "commands/report_file.h"
#include "driver/exchange.h"
#include "scc_fixture.h"

namespace tallowbrindsey {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A request with every field the downloads read.
Record Request(const std::string& ext1a2 = "") {
    Record request(Layout{{"EXT1A2", field::Text(6)},
                          {"FECHAINICIAL", field::Text(8)},
                          {"FECHAFINAL", field::Text(8)},
                          {"ZINICIAL", field::Text(6)},
                          {"ZFINAL", field::Text(6)},
                          {"OTRO", field::Text(4)}});
    request.Set("EXT1A2", ext1a2);
    request.Set("FECHAINICIAL", "260101");
    request.Set("FECHAFINAL", "260131");
    request.Set("ZINICIAL", "1");
    request.Set("ZFINAL", "12");
    request.Set("OTRO", "x");
    return request;
}

ScriptedAnswer Answer(std::vector<std::string> extras) {
    ScriptedAnswer answer;
    answer.extra_fields_count = std::to_string(extras.size());
    answer.extra_fields = std::move(extras);
    return answer;
}

// The files of the current folder but the library's own settings file.
std::set<std::string> Files() {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename() != "Tallowbrindsey.INI") files.insert(entry.path().filename().string());
    return files;
}

struct Download {
    const char* name;
    const char* opening;  // with the request above, EXT1A2 "2"
    const char* follow_up;
    const char* closing;
    const char* extendido;
};
const Download kDownloads[] = {
    {"AuditoriaFecha", "0812|0001|260101|260131", "0814|0000", "0815|0000", "0001"},
    {"AuditoriaZeta", "0813|0001|1|12", "0814|0000", "0815|0000", "0001"},
    {"DescargarReporteFecha", "0951|0002|260101|260131", "0970|0000", "0971|0000", "0002                "},
    {"DescargarReportezeta", "0952|0002|1|12", "0970|0000", "0971|0000", "0002                "},
};

class ReportsTest : public testing::SccTest {
protected:
    void TearDown() override {
        SetReportFollowUpLimit(kDefaultReportFollowUpLimit);
        SetReportByteLimit(kDefaultReportByteLimit);
        testing::SccTest::TearDown();
    }

    // The opening answer names the file; each chunk is field 1 and field 2
    // of a follow-up answer; the closing answer has "FIN".
    void QueueConversation(const std::string& file, const std::vector<std::vector<std::string>>& chunks) {
        script.Queue(Answer({file}));
        for (const auto& chunk : chunks) script.Queue(Answer(chunk));
        script.Queue(Answer({"FIN"}));
    }

    static constexpr const char* kClosingAnswer = "1,0|2,0|3,0|4,0|5,FIN";
    // The failure form's answer text for a report file that was not written.
    static std::string NotWritten(const std::string& file) {
        return "1,Error: report file not written: " + file + "|2,|3,|4,";
    }
};

TEST_F(ReportsTest, EachDownloadHoldsItsConversation) {
    for (const auto& d : kDownloads) {
        SCOPED_TRACE(d.name);
        ClearSent();
        QueueConversation("REPORTE.TXT", {{"uno  ", "S"}, {"dos", "S "}, {"tres", "N"}});
        EXPECT_EQ(SendComando(d.name, Request("2")), kClosingAnswer);
        EXPECT_THAT(Sent(), ElementsAre(d.opening, d.follow_up, d.follow_up, d.follow_up, d.closing));
        EXPECT_EQ(testing::ReadFile("REPORTE.TXT"), "uno  dostres");
        EXPECT_EQ(commands::State().report_file_name, "REPORTE.TXT");
        EXPECT_EQ(commands::State().extendido, d.extendido);
    }
}

TEST_F(ReportsTest, FollowUpsWhileTheFollowUpAnswersSayS) {
    struct Case {
        const char* what;
        std::string opening_field2;
        std::vector<std::vector<std::string>> chunks;  // one per follow-up sent
        std::size_t follow_ups;
        std::string report;
    };
    const Case cases[] = {
        {"one chunk", "", {{"solo", "N"}}, 1, "solo"},
        {"the opening's S does not count", "S", {{"solo", "N"}}, 1, "solo"},
        {"three chunks", "", {{"a", "S"}, {"b", "S"}, {"c", "N"}}, 3, "abc"},
        {"case counts", "", {{"a", "s"}}, 1, "a"},
        {"a leading blank counts", "", {{"a", " S"}}, 1, "a"},
        {"no field 2 ends it", "", {{"a", "S"}, {"b"}}, 2, "ab"},
        {"no fields at all end it", "", {{"a", "S"}, {}}, 2, "a"},
        {"an empty report", "", {{"", "N"}}, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSent();
        script.Queue(Answer({"R.TXT", c.opening_field2}));
        for (const auto& chunk : c.chunks) script.Queue(Answer(chunk));
        script.Queue(Answer({"FIN"}));
        EXPECT_EQ(SendComando("AuditoriaFecha", Request()), kClosingAnswer);
        std::vector<std::string> expected{"0812|0001|260101|260131"};
        expected.insert(expected.end(), c.follow_ups, "0814|0000");
        expected.push_back("0815|0000");
        EXPECT_THAT(Sent(), ElementsAreArray(expected));
        EXPECT_EQ(testing::ReadFile("R.TXT"), c.report);
    }
}

TEST_F(ReportsTest, ManyChunksByteForByte) {
    std::vector<std::vector<std::string>> chunks;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        // Line ends, commas, "|", quotes, bytes above 127 and trailing blanks
        // all travel unchanged; nothing is added between chunks.
        std::string chunk = "Z " + std::to_string(i) + ",\t\"|\"\r\n\xE1\xF1 ";
        if (i % 7 == 0) chunk += "   ";
        expected += chunk;
        chunks.push_back({chunk, i < 299 ? "S" : "N"});
    }
    QueueConversation("AUDIT.TXT", chunks);
    EXPECT_EQ(SendComando("AuditoriaZeta", Request()), kClosingAnswer);
    EXPECT_EQ(Sent().size(), 302u);
    EXPECT_EQ(testing::ReadFile("AUDIT.TXT"), expected);
}

TEST_F(ReportsTest, APrinterThatAlwaysSaysSMeetsTheLimit) {
    EXPECT_EQ(ReportFollowUpLimit(), kDefaultReportFollowUpLimit);
    struct Case {
        std::int32_t limit;
        std::size_t follow_ups;
    };
    for (const Case c : {Case{4, 5}, Case{0, 1}, Case{-3, 1}}) {
        SCOPED_TRACE(c.limit);
        SetReportFollowUpLimit(c.limit);
        ClearSent();
        // As many "S" answers as follow-ups may go out: one more would get
        // the closing's answer.
        QueueConversation("SIEMPRE.TXT", std::vector<std::vector<std::string>>(c.follow_ups, {"x", "S"}));
        SendComando("DescargarReportezeta", Request());
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), c.follow_ups + 2);
        EXPECT_EQ(sent.back(), "0971|0000") << "the conversation is closed all the same";
        EXPECT_EQ(testing::ReadFile("SIEMPRE.TXT"), std::string(c.follow_ups, 'x')) << "what arrived is saved";
    }
}

TEST_F(ReportsTest, DuplicateFollowUpsAndOneMore) {
    struct Case {
        std::vector<std::string> field2s;  // of 08F0, then of each 08F4
        std::size_t follow_ups;
    };
    const Case cases[] = {
        {{"N"}, 1},
        {{""}, 1},
        {{"S", "N"}, 2},
        {{"S", "S", "N"}, 3},
        {{"S", "S", "S", "S", "N"}, 5},
    };
    Record request(Layout{{"TIPO", field::Text(5)}, {"NUMERO", field::I32()}});
    request.Set("TIPO", "83");
    request.Set("NUMERO", "12");
    commands::State().extendido = "0A01                ";
    commands::State().report_file_name = "ANTERIOR.TXT";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.follow_ups);
        ClearSent();
        for (const auto& field2 : c.field2s) script.Queue(Answer({"copia", field2}));
        script.Queue(Answer({"", "N"}));
        script.Queue(Answer({"FIN"}));
        EXPECT_EQ(SendComando("EmitirDuplicado", request), kClosingAnswer);
        std::vector<std::string> expected{"08F0|0001|83|12"};
        expected.insert(expected.end(), c.follow_ups, "08F4|0000");
        expected.push_back("08F5|0000");
        EXPECT_THAT(Sent(), ElementsAreArray(expected));
    }
    EXPECT_THAT(Files(), IsEmpty()) << "nothing is saved";
    EXPECT_EQ(commands::State().extendido, "0A01                ");
    EXPECT_EQ(commands::State().report_file_name, "ANTERIOR.TXT");
}

TEST_F(ReportsTest, DuplicateTracesTheOpeningAnswerAndHasALimit) {
    script.Queue(Answer({"DUPLICADO 83 12", "S"}));
    ClearTrace();
    SendComando("EmitirDuplicado", Record(Layout{}));
    EXPECT_EQ(Sent().front(), "08F0|0001|");
    EXPECT_TRUE(Traced("GetExtraField(1)=DUPLICADO 83 12"));
    EXPECT_TRUE(Traced("GetExtraField(2)=S"));
    EXPECT_TRUE(Traced("SERIALIZADO=08F4|0000"));

    SetReportFollowUpLimit(3);
    ClearSent();
    for (int i = 0; i < 20; ++i) script.Queue(Answer({"x", "S"}));
    SendComando("EmitirDuplicado", Record(Layout{}));
    EXPECT_THAT(Sent(), ElementsAre("08F0|0001|", "08F4|0000", "08F4|0000", "08F4|0000", "08F4|0000", "08F5|0000"));
}

TEST_F(ReportsTest, ExtensionWordsByEXT1A2) {
    struct Case {
        std::string ext1a2;
        const char* audit;
        const char* download;
    };
    const Case cases[] = {
        {"", "0001", "0000"},  {"0", "0001", "0000"},   {"1", "0001", "0001"},  {"2", "0001", "0002"},
        {"3", "0003", "0003"}, {" 3.0", "0003", "0003"}, {"4", "0001", "0004"}, {"14", "0001", "000E"},
        {"20", "0001", "000F"}, {"abc", "0001", "0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext1a2);
        for (const auto& d : kDownloads) {
            ClearSent();
            ClearTrace();
            SendComando(d.name, Request(c.ext1a2));
            const bool audit = std::string_view(d.name).starts_with("Auditoria");
            const std::string word = audit ? c.audit : c.download;
            EXPECT_EQ(Sent().front().substr(4, 6), "|" + word + "|") << d.name;
            EXPECT_EQ(commands::State().extendido, audit ? word : word + std::string(16, ' ')) << d.name;
            const std::string code(d.opening, 4);
            EXPECT_EQ(Traced(code + " Cfg01 - L:Extension =" + word), !audit) << d.name;
        }
    }
    // A number field of the host's reaches EXT1A2 as its text.
    Record number(Layout{{"EXT1A2", field::I32()}});
    number.Set("EXT1A2", "3");
    ClearSent();
    SendComando("AuditoriaFecha", number);
    SendComando("DescargarReporteFecha", number);
    EXPECT_EQ(Sent().front(), "0812|0003||");
    EXPECT_EQ(Sent()[3], "0951|0003||");
}

TEST_F(ReportsTest, TraceLinesOfEachDownload) {
    for (const auto& d : kDownloads) {
        SCOPED_TRACE(d.name);
        const std::string name = d.name;
        ClearTrace();
        QueueConversation("R.TXT", {{"a", "S"}, {"b", "S"}, {"c"}});
        SendComando(d.name, Request());
        const auto lines = TraceLines();
        std::vector<std::string> informe;
        for (const auto& line : lines)
            if (line.starts_with("sInforme")) informe.push_back(line);
        if (name == "DescargarReportezeta")
            EXPECT_THAT(informe, ElementsAre("sInforme=a", "sInforme1=ab", "sInforme1=abc", "sInforme2=abc"));
        else
            EXPECT_THAT(informe, IsEmpty());
        // Only DescargarReporteFecha hands its follow-up and closing to Send
        // without the command's step lines.
        const bool direct = name == "DescargarReporteFecha";
        EXPECT_EQ(Traced(std::string("SERIALIZADO=") + d.follow_up), !direct);
        EXPECT_EQ(Traced(std::string("1=") + d.closing), !direct);
        EXPECT_TRUE(Traced("SERIALIZADO=" + Sent().front()));
        ClearSent();
    }
}

TEST_F(ReportsTest, EveryCommandGoesToThePortOfSetPort) {
    Record port(Layout{{"PORT", field::U8()}, {"BAUD", field::I32()}});
    port.Set("PORT", "7");
    port.Set("BAUD", "9600");
    SendComando("SetPort", port);
    QueueConversation("R.TXT", {{"a", "S"}, {"b"}});
    SendComando("DescargarReporteFecha", Request());
    const auto calls = script.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ComPort=7"), 4);
    EXPECT_EQ(Sent().size(), 4u);
}

TEST_F(ReportsTest, TheFileTakesThePlainNameInTheCurrentFolder) {
    struct Case {
        std::string answer;
        std::string file;  // empty: none written
    };
    const Case cases[] = {
        {"REPORTE.TXT", "REPORTE.TXT"},
        {"  REPORTE.TXT  ", "REPORTE.TXT"},
        {"C:\\REPORTES\\Z12.TXT", "Z12.TXT"},
        {"../../escape.txt", "escape.txt"},
        {"/tmp/absolute.txt", "absolute.txt"},
        {"A:B.TXT", "B.TXT"},
        {std::string("CORTO.TXT\0/../otro.txt", 22), "CORTO.TXT"},
        {"REPORTES\\", ""},
        {"..", ""},
        {"sub/..", ""},
        {"", ""},
        {"   ", ""},
        {"linea\r\n", ""},
        {std::string(600, 'n'), ""},  // too long for a file name
    };
    fs::create_directory("inner");
    fs::current_path("inner");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ClearSent();
        QueueConversation(c.answer, {{"contenido", "N"}});
        const std::string answer = SendComando("AuditoriaFecha", Request());
        EXPECT_EQ(Sent().back(), "0815|0000");
        if (c.file.empty()) {
            EXPECT_TRUE(answer.starts_with("1,Error: report file not written")) << "never read as accepted";
            EXPECT_TRUE(answer.ends_with("|2,|3,|4,"));
            EXPECT_THAT(Files(), IsEmpty());
        } else {
            EXPECT_EQ(answer, kClosingAnswer);
            EXPECT_THAT(Files(), ElementsAre(c.file));
            EXPECT_EQ(testing::ReadFile(c.file), "contenido");
            fs::remove(c.file);
        }
    }
    fs::current_path("..");
    EXPECT_THAT(Files(), ElementsAre("inner")) << "nothing outside the current folder";
}

TEST_F(ReportsTest, ReportFileNameKeeps511Characters) {
    const std::string name(600, 'n');
    QueueConversation(name, {{"x", "N"}});
    SendComando("DescargarReporteFecha", Request());
    EXPECT_EQ(commands::State().report_file_name, name.substr(0, 511));
    // Kept after the call until the next download, whatever it names.
    SendComando("CortarPapel", Record(Layout{}));
    EXPECT_EQ(commands::State().report_file_name, name.substr(0, 511));
    QueueConversation("", {{"x", "N"}});
    SendComando("AuditoriaZeta", Request());
    EXPECT_EQ(commands::State().report_file_name, "");
}

TEST_F(ReportsTest, AFileOfTheNameIsReplacedWhole) {
    testing::WriteFile("REPORTE.TXT", std::string(5000, 'v'));
    QueueConversation("REPORTE.TXT", {{"nuevo", "N"}});
    SendComando("DescargarReportezeta", Request());
    EXPECT_EQ(testing::ReadFile("REPORTE.TXT"), "nuevo");
    QueueConversation("REPORTE.TXT", {{"", "N"}});
    SendComando("DescargarReporteFecha", Request());
    EXPECT_TRUE(fs::exists("REPORTE.TXT"));
    EXPECT_EQ(testing::ReadFile("REPORTE.TXT"), "");
    EXPECT_THAT(Files(), ElementsAre("REPORTE.TXT")) << "no temporary file is left";

    // A name the folder cannot take (a folder of that name) writes nothing,
    // and the conversation still closes; the host is told.
    fs::create_directory("CARPETA");
    testing::WriteFile("CARPETA/dentro", "x");
    ClearSent();
    QueueConversation("CARPETA", {{"informe", "N"}});
    EXPECT_EQ(SendComando("AuditoriaFecha", Request()), NotWritten("CARPETA"));
    EXPECT_EQ(Sent().back(), "0815|0000");
    EXPECT_TRUE(fs::is_directory("CARPETA"));
    EXPECT_EQ(testing::ReadFile("CARPETA/dentro"), "x");
    EXPECT_THAT(Files(), ElementsAre("CARPETA", "REPORTE.TXT"));
}

// A failed download never replaces the last good report, always closes the
// conversation, and never answers as accepted.
TEST_F(ReportsTest, FailedDownloadsKeepTheLastGoodReport) {
    const auto reply = [](std::vector<std::string> extras, std::string return_code = "0") {
        ScriptedAnswer answer = Answer(std::move(extras));
        answer.return_code = std::move(return_code);
        return answer;
    };
    ScriptedAnswer killed = reply({"dos", "S"});
    killed.kill_at = {"SendCommandComplete"};
    const std::string big = std::string(69990, 'r') + "\r\n" + std::string(8, ' ');  // 70000 bytes
    const std::string opening = "0812|0001|260101|260131";
    const std::string follow_up = "0814|0000";
    const std::string closing = "0815|0000";
    struct Case {
        const char* what;
        std::string name;  // the printer's; holds "ayer" before the call
        std::vector<ScriptedAnswer> answers;  // the opening's, the follow-ups', the closing's
        std::vector<std::string> sent;
        std::optional<std::string> file;  // its content after the call; none: no folder to look in
        std::string answer;
        std::int64_t byte_limit = kDefaultReportByteLimit;
        bool folder_gone = false;
    };
    const Case cases[] = {
        {"refused opening", "REPORTE.TXT", {reply({"REPORTE.TXT"}, "2"), reply({"FIN"})}, {opening, closing},
         "ayer", "1,0|2,0|3,0|4,2|5,REPORTE.TXT"},
        {"refused follow-up", "REPORTE.TXT",
         {reply({"REPORTE.TXT"}), reply({"uno", "S"}), reply({"dos", "S"}, "3"), reply({"FIN"})},
         {opening, follow_up, follow_up, closing}, "ayer", "1,0|2,0|3,0|4,3|5,dos|6,S"},
        {"Kill mid-download", "REPORTE.TXT", {reply({"REPORTE.TXT"}), reply({"uno", "S"}), killed, reply({"FIN"})},
         {opening, follow_up, follow_up, closing}, "ayer", "1,Error: exchange cancelled by Kill|2,|3,|4,"},
        {"refused name", ".perfil", {reply({".perfil"}), reply({"uno", "N"}), reply({"FIN"})},
         {opening, follow_up, closing}, "ayer", NotWritten(".perfil")},
        {"unwritable folder", "REPORTE.TXT", {reply({"REPORTE.TXT"}), reply({"uno", "N"}), reply({"FIN"})},
         {opening, follow_up, closing}, std::nullopt, NotWritten("REPORTE.TXT"), kDefaultReportByteLimit, true},
        {"byte limit inside a chunk", "REPORTE.TXT",
         {reply({"REPORTE.TXT"}), reply({"12345678", "S"}), reply({"abcdefgh", "S"}), reply({"FIN"})},
         {opening, follow_up, follow_up, closing}, "12345678ab",
         "1,Error: report cut at the byte limit: REPORTE.TXT|2,|3,|4,", 10},
        {"byte limit met while more follows", "REPORTE.TXT",
         {reply({"REPORTE.TXT"}), reply({"12345678", "S"}), reply({"FIN"})}, {opening, follow_up, closing},
         "12345678", "1,Error: report cut at the byte limit: REPORTE.TXT|2,|3,|4,", 8},
        {"byte limit met by the last chunk", "REPORTE.TXT",
         {reply({"REPORTE.TXT"}), reply({"12345678", "N"}), reply({"FIN"})}, {opening, follow_up, closing},
         "12345678", kClosingAnswer, 8},
        {"chunk of 70000 bytes", "REPORTE.TXT", {reply({"REPORTE.TXT"}), reply({big, "N"}), reply({"FIN"})},
         {opening, follow_up, closing}, big, kClosingAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::WriteFile(c.name, "ayer");
        if (c.folder_gone) {
            fs::create_directory("gone");
            fs::current_path("gone");
            fs::remove(fs::current_path());
        }
        SetReportByteLimit(c.byte_limit);
        ClearSent();
        for (const auto& answer : c.answers) script.Queue(answer);
        const std::string answer = SendComando("AuditoriaFecha", Request());
        if (c.folder_gone) fs::current_path(Folder());
        EXPECT_EQ(answer, c.answer);
        EXPECT_THAT(Sent(), ElementsAreArray(c.sent));
        if (c.file) {
            const std::string file = testing::ReadFile(c.name);
            EXPECT_EQ(file.size(), c.file->size());
            EXPECT_TRUE(file == *c.file) << "the file holds the printer's text byte for byte";
        }
        EXPECT_EQ(commands::AnswerText(driver::AnswerList()), c.answer) << "the readers read what the host got";
        const auto files = Files();
        EXPECT_TRUE(std::none_of(files.begin(), files.end(), [](const std::string& f) { return f.starts_with(".tb"); }))
            << "no temporary file is left";
    }
    SetReportByteLimit(-1);
    EXPECT_EQ(ReportByteLimit(), 0);
}

TEST_F(ReportsTest, ARefusedDuplicateAsksForNothingMore) {
    ScriptedAnswer refused = Answer({"copia", "S"});
    refused.return_code = "5";
    script.Queue(refused);
    script.Queue(Answer({"FIN"}));
    EXPECT_EQ(SendComando("EmitirDuplicado", Record(Layout{})), "1,0|2,0|3,0|4,5|5,copia|6,S");
    EXPECT_THAT(Sent(), ElementsAre("08F0|0001|", "08F5|0000"));
    EXPECT_EQ(GetExtraField(0), "5") << "the readers agree with the answer text";
}

// End to end: the conversations against the simulated printer.
class ReportsOnTheSimulatedPrinterTest : public testing::PrinterTest {
protected:
    static std::string Lines(const std::string& first, int count) {
        std::string text = first + "\r\n";
        for (int i = 2; i <= count; ++i) text += "Linea " + std::to_string(i) + " de " + std::to_string(count) + "\r\n";
        return text;
    }
    // The return code of a command handed to Send directly.
    static std::string ReturnCodeOf(const std::string& text) {
        StringTheory command(text);
        Send(1, command);
        return GetExtraField(0);
    }
    static constexpr const char* kAccepted = "1,0|2,0|3,0|4,0";
};

TEST_F(ReportsOnTheSimulatedPrinterTest, ReportsAreSavedAndEveryConversationClosed) {
    SimulatedPrinter::SetReportChunks(3);
    EXPECT_EQ(SendComando("AuditoriaFecha", Request("3")), kAccepted);
    EXPECT_EQ(testing::ReadFile("AUDITORIA.TXT"), Lines("AUDITORIA 260101 260131", 3));
    EXPECT_EQ(SendComando("DescargarReportezeta", Request("2")), kAccepted);
    EXPECT_EQ(testing::ReadFile("REPORTE.TXT"), Lines("REPORTE 1 12", 3));
    EXPECT_EQ(ReturnCodeOf("0970|0000"), "2") << "the report was closed";

    SimulatedPrinter::SetReportChunks(1);
    EXPECT_EQ(SendComando("DescargarReporteFecha", Request()), kAccepted);
    EXPECT_EQ(testing::ReadFile("REPORTE.TXT"), Lines("REPORTE 260101 260131", 1)) << "replaced whole";

    SimulatedPrinter::SetReportChunks(250);
    EXPECT_EQ(SendComando("AuditoriaZeta", Request()), kAccepted);
    EXPECT_EQ(testing::ReadFile("AUDITORIA.TXT"), Lines("AUDITORIA 1 12", 250));
    EXPECT_EQ(ReturnCodeOf("0814|0000"), "2");
    EXPECT_EQ(commands::State().report_file_name, "AUDITORIA.TXT");
    EXPECT_EQ(commands::State().extendido, "0001");
}

TEST_F(ReportsOnTheSimulatedPrinterTest, Duplicate) {
    Record request(Layout{{"TIPO", field::Text(5)}, {"NUMERO", field::I32()}});
    request.Set("TIPO", "83");
    request.Set("NUMERO", "12");
    for (const std::int32_t chunks : {1, 2, 5}) {
        SCOPED_TRACE(chunks);
        SimulatedPrinter::SetReportChunks(chunks);
        ClearTrace();
        EXPECT_EQ(SendComando("EmitirDuplicado", request), kAccepted);
        const auto lines = TraceLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "GetExtraField(1)=DUPLICADO 83 12\r\n"), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "SERIALIZADO=08F4|0000"), chunks);
        EXPECT_EQ(ReturnCodeOf("08F4|0000"), "2") << "the duplicate was closed";
    }
    EXPECT_THAT(Files(), IsEmpty());
}

TEST_F(ReportsOnTheSimulatedPrinterTest, APrinterThatNeverEndsMeetsTheLimit) {
    SimulatedPrinter::SetReportChunks(100000);
    SetReportFollowUpLimit(9);
    EXPECT_EQ(SendComando("DescargarReportezeta", Request()), kAccepted) << "closed as after a last chunk";
    const std::string report = testing::ReadFile("REPORTE.TXT");
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 10);
    EXPECT_TRUE(report.ends_with("Linea 10 de 100000\r\n"));
}

TEST_F(ReportsOnTheSimulatedPrinterTest, ARefusedOpeningStillRunsToTheClosing) {
    EXPECT_EQ(ReturnCodeOf("0A01|0000"), "0");  // a ticket is open: no report now
    const std::string answer = SendComando("AuditoriaFecha", Request());
    EXPECT_TRUE(answer.ends_with("|4,2")) << answer;
    EXPECT_THAT(Files(), IsEmpty());
    EXPECT_EQ(commands::State().report_file_name, "");
}

TEST(PlainFileNameTest, Names) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"REPORTE.TXT", "REPORTE.TXT"},
        {" a b ", "a b"},
        {"x/y\\z:w", "w"},
        {"C:\\ Z 12.TXT ", " Z 12.TXT"},
        {"..\\..\\..\\Windows\\win.ini", "win.ini"},
        {"...", std::nullopt},
        {".oculto", std::nullopt},
        {"x/.tb123456", std::nullopt},
        {"Tallowbrindsey.INI", std::nullopt},
        {"C:\\APP\\tallowbrindsey.ini", std::nullopt},
        {"LOGSMS.TXT", std::nullopt},
        {"logsms.txt", std::nullopt},
        {"Tallowbrindsey.ocx", std::nullopt},
        {"Tallowbrindsey.INI.bak", "Tallowbrindsey.INI.bak"},
        {"a.b.", "a.b."},
        {"\xD1" "ANDU.TXT", "\xD1" "ANDU.TXT"},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"a:", std::nullopt},
        {".", std::nullopt},
        {"x/.", std::nullopt},
        {"..", std::nullopt},
        {" .. ", std::nullopt},
        {"a\tb", std::nullopt},
        {"a\x7F", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const auto& [name, plain] : cases) EXPECT_EQ(commands::PlainFileName(name), plain) << name;
    EXPECT_EQ(commands::ReportFileNameOf(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(commands::ReportFileNameOf(std::string(512, 'q')).size(), 511u);
}

}  // namespace
}  // namespace tallowbrindsey
