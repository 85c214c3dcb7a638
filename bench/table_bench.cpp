// What users run, as one table: each named operation against the scripted
// driver, with the window state in memory or in a host's INI file through
// the library's own INI manager, and the trace off or going to a file; then
// an item line whose host record grows from 7 to 407 fields.
//
// Every time is the library's own cost of one call, in wall time (the INI
// file's writes wait on the disk); scripts/bench.sh shows each as a fraction
// of the 19 ms that one exchange takes on the printer link.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "tallowbrindsey/tallowbrindsey.h"

namespace tb = tallowbrindsey;

namespace {

// Besides sizing the download, this count sets the follow-up limit for the row and the number of
// queued answers: one before the chunks, 1000 chunks and one empty answer, 1002 per iteration. The
// row's label "report1000" is a separate literal and does not follow a change made here.
constexpr std::int32_t kReportChunks = 1000;

// One field of a host record. The value is given as text whatever the type is; an empty one puts
// the field in the layout without a Set call.
struct Value {
    std::string name;
    tb::FieldType type;
    std::string value;
};

// Works in two passes because the record needs its finished layout first: every name is added in
// the order given, then the values are set. An empty list gives a record with no fields, which is
// what GetFechaHora is sent.
tb::Record HostRecord(const std::vector<Value>& values) {
    tb::LayoutBuilder builder;
    for (const Value& v : values) builder.Add(v.name, v.type);
    tb::Record record(builder.Build());
    // A value that Set refuses is reported on stderr and the run goes on, so a timing is only as
    // good as a clean stderr: the record measured would lack that value.
    for (const Value& v : values)
        if (!v.value.empty() && !record.Set(v.name, v.value)) std::fprintf(stderr, "bad value %s\n", v.name.c_str());
    return record;
}

using tb::field::Decimal;
using tb::field::I32;
using tb::field::Text;

// The item fields a host names, its options first; 21 in all.
std::vector<Value> ItemOptionValues() {
    return {{"EXT0A3", I32(), "0"},          {"ENVIASUBTOTALPARCIALTIQUE", I32(), "0"},
            {"MARCARITEM", I32(), "0"},      {"EXT6A7", I32(), "0"},
            {"IMPRIMELEYENDACORTALARGA", I32(), "1"}, {"LEYENDAENLINEA", I32(), "0"}};
}

// The fifteen fields that follow the six options. In the last name, \xD3 is one byte; the escape
// ends there because N is not a hex digit. Before a letter from A to F the literal would have to
// be split, or that letter would be read as part of the escape.
std::vector<Value> ItemDataValues() {
    return {{"DESCRIPCION01", Text(40), "Promocion de verano"},
            {"DESCRIPCION02", Text(40), ""},
            {"DESCRIPCION03", Text(40), ""},
            {"DESCRIPCION04", Text(40), ""},
            {"DESCRIPCIONITEM", Text(40), "Agua mineral 1,5 l"},
            {"CANTIDAD", Decimal(9, 4), "2"},
            {"LOC:PRECIOUNITARIO", Decimal(11, 4), "12.3456"},
            {"TASAIVA", Decimal(5, 2), "21"},
            {"IMPUESTOSINTERNOSFIJOS", Decimal(11, 4), "0"},
            {"COEFICIENTEIMPUESTOSINTERNOSPORCENTUALES", Decimal(9, 7), "0"},
            {"UNIDADREFERENCIAMTX", Text(40), "1"},
            {"CODIGOITEMMTX", Text(13), "7790001000012"},
            {"CODIGOINTERNO", Text(50), "INT-001"},
            {"CODIGOUNIDADMEDIDA", Text(3), "7"},
            {"CODIGOCONDICI\xD3NFRENTEALIVA", Text(3), "7"}};
}

tb::Record ItemRecord() {
    std::vector<Value> values = ItemOptionValues();
    // The temporary vector lives until the loop ends and belongs to nobody else, so its strings
    // can be moved out instead of copied.
    for (Value& v : ItemDataValues()) values.push_back(std::move(v));
    return HostRecord(values);
}

// A host record of n fields: fields of its own first, then seven that the
// item line reads.
tb::Record WideItemRecord(std::int64_t n) {
    const std::vector<Value> item{{"MARCARITEM", I32(), "0"},
                                  {"DESCRIPCIONITEM", Text(40), "Agua mineral 1,5 l"},
                                  {"CANTIDAD", Decimal(9, 4), "2"},
                                  {"LOC:PRECIOUNITARIO", Decimal(11, 4), "12.3456"},
                                  {"TASAIVA", Decimal(5, 2), "21"},
                                  {"CODIGOINTERNO", Text(50), "INT-001"},
                                  {"CODIGOUNIDADMEDIDA", Text(3), "7"}};
    std::vector<Value> values;
    char name[32];
    // The size is cast to a signed type so that n below 7 gives a negative bound and no filler; in
    // unsigned arithmetic it would wrap to a huge count. With n = 32 the loop adds 25 fields, with
    // n = 7 none.
    for (std::int64_t i = 1; i <= n - static_cast<std::int64_t>(item.size()); ++i) {
        // Three digits keep the names equally long up to 999; the widest sweep, 407 fields, ends
        // at LOC:CAMPOHOST400. The buffer can be reused because each Value holds its own string
        // copy.
        std::snprintf(name, sizeof name, "LOC:CAMPOHOST%03d", static_cast<int>(i));
        values.push_back({name, Text(20), "valor del host"});
    }
    values.insert(values.end(), item.begin(), item.end());
    return HostRecord(values);
}

// The amount agrees with the item row: 2 x 12.3456 = 24.6912, which is 24.69 in the two decimals
// of the field.
tb::Record PaymentRecord() {
    return HostRecord({{"PAGO", I32(), "0"},
                       {"INCLUYEPAGOENARQUEODEPAGOS", I32(), "1"},
                       {"DESCRIPCION01", Text(40), "Tarjeta de debito"},
                       {"DESCRIPCION02", Text(40), ""},
                       {"CANTIDADDECUOTAS", I32(), "1"},
                       {"DETALLEOTRAFORMADEPAGO", Text(40), ""},
                       {"DETALLEDELOSCUPONES", Text(40), "Cupon 0042"},
                       {"CODIGODEFORMADEPAGO", I32(), "8"},
                       {"MONTODEPAGO", Decimal(11, 2), "24.69"}});
}

tb::Record CustomerRecord() {
    return HostRecord({{"NOMBRELINEA01", Text(40), "Almacen Tallowbrindsey S.A."},
                       {"NOMBRELINEA02", Text(40), ""},
                       {"DOMICILIOLINEA01", Text(40), "Av. Siempre Viva 742"},
                       {"DOMICILIOLINEA02", Text(40), "Springfield"},
                       {"DOMICILIOLINEA03", Text(40), ""},
                       {"DOCUMENTOTIPO", Text(2), "T"},
                       {"DOCUMENTONUMERO", Text(11), "30712345678"},
                       {"IVARESPONSABLE", Text(2), "I"},
                       {"DOCUMENTOASOCIADO01", Text(18), ""},
                       {"DOCUMENTOASOCIADO02", Text(18), ""},
                       {"DOCUMENTOASOCIADO03", Text(18), ""},
                       {"CHEQUEREINTEGROTURISTA", Text(40), ""}});
}

// The type goes into TIPODOCUMENTO as decimal text; the other fields are the same for every
// document, so opening 81 and opening 83 differ in this one value.
tb::Record OpeningRecord(std::int32_t type) {
    return HostRecord({{"ALMACENARDESCRIPCIONESDEITEMS", I32(), "0"},
                       {"CONSERVARATRIBUTOSDEIMPRESIONDEDESCRIPCIONES", I32(), "0"},
                       {"ALMACENARSOLO1ERDESCRIPCIONEXTRA", I32(), "0"},
                       {"IMPRIMETIQUENCREDITO", I32(), "0"},
                       {"TIPODOCUMENTO", I32(), std::to_string(type)},
                       {"IMPRESION", I32(), "0"},
                       {"LINEACHEQUE", I32(), "0"},
                       {"FCNDD", I32(), "0"},
                       {"ORIGINALYTRIPLICADO", I32(), "0"}});
}

tb::Record ReportRecord() {
    return HostRecord({{"EXT1A2", Text(6), "2"},
                       {"ZINICIAL", Text(6), "1"},
                       {"ZFINAL", Text(6), "12"},
                       {"FECHAINICIAL", Text(8), "260101"},
                       {"FECHAFINAL", Text(8), "260131"}});
}

// The rows of the table: an operation with its request on the document
// type it needs (-1: no document).
struct Operation {
    const char* label;
    const char* name;
    // OpenDocument skips any negative value, not just -1.
    std::int32_t document_type;
    // A function rather than a record, so that registering the rows builds nothing; RunOperation
    // calls it once per run, before the timed loop.
    std::function<tb::Record()> request;
    // Zero marks a plain operation. Any other value makes RunOperation queue a whole conversation
    // before each iteration, and the row is reported in milliseconds.
    std::int32_t chunks = 0;  // a report download of this many chunks
};

// The rows must outlive registration, since the registered lambdas keep references to them and run
// later. A static vector that is never changed gives them stable addresses.
const std::vector<Operation>& Operations() {
    static const std::vector<Operation> rows{
        {"item", "ImprimirItem", 83, ItemRecord},
        {"payment", "ImprimirPago", 83, PaymentRecord},
        {"customer", "CargarDatosCliente", 81, CustomerRecord},
        {"opening", "AbrirDocumento", -1, [] { return OpeningRecord(83); }},
        {"fixed", "GetFechaHora", -1, [] { return HostRecord({}); }},
        {"report1000", "DescargarReporteFecha", -1, ReportRecord, kReportChunks},
    };
    return rows;
}

// The library's settings as a host keeps them: 23 sections, about 7 KB.
std::string HostIniText() {
    std::string text = "; Settings of the point of sale\r\n";
    char line[160];
    // The 18 window sections plus the five literal ones below make the 23. For s = 1 the position
    // is 10, 20 and the size 401 by 301.
    for (int s = 1; s <= 18; ++s) {
        std::snprintf(line, sizeof line, "[VentanaHost%02d]\r\n", s);
        text += line;
        for (const char* key : {"Maximize=No", "Minimize=No"}) text.append(key).append("\r\n");
        std::snprintf(line, sizeof line, "XPos=%d\r\nYPos=%d\r\nWidth=%d\r\nHeight=%d\r\n", 10 * s, 20 * s, 400 + s,
                      300 + s);
        text += line;
        text += "Columnas=Codigo,Descripcion,Cantidad,Precio,Importe,Alicuota\r\n\r\n";
    }
    text +=
        "[Empresa]\r\nRazonSocial=Almacen Tallowbrindsey S.A.\r\nCUIT=30712345678\r\nIngresosBrutos=901-123456-7\r\n"
        "Domicilio=Av. Siempre Viva 742\r\nInicioActividades=01/03/2011\r\n\r\n"
        "[Impresora]\r\nPuerto=1\r\nVelocidad=115200\r\nModelo=TM-T900FA\r\nPuntoDeVenta=0004\r\n\r\n"
        "[SMS]\r\nHOST=sms.example.com\r\nCONNECTTIMEOUT=10\r\n\r\n"
        "[EMAIL]\r\nSERVER=smtp.example.com\r\nPORT=587\r\nFROM=ventas@example.com\r\nTLS=1\r\n\r\n"
        "[Send]\r\nMaximize=No\r\nMinimize=No\r\nXPos=0\r\nYPos=0\r\nWidth=0\r\nHeight=0\r\n\r\n";
    // Comments a person left, to bring the file to about 7 KB.
    while (text.size() < 7000) text += "; sin uso: reservado para la version siguiente del punto de venta\r\n";
    // Padding stops at the first comment line that reaches 7000 bytes, so the text exceeds that by
    // less than one such line.
    return text;
}

enum class Ini { kMemory, kFile };
enum class Trace { kOff, kFile };

// The library restarted with the host's managers of one configuration.
class Setup {
public:
    Setup(Ini ini, Trace trace) {
        folder_ = std::filesystem::current_path();
        if (ini == Ini::kFile) {
            const auto path = folder_ / "Host.INI";
            // The file is rewritten for every Setup, so a run does not inherit what an earlier one
            // saved. Binary mode keeps the CRLF line ends as they are in the text.
            if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
                const std::string text = HostIniText();
                std::fwrite(text.data(), 1, text.size(), f);
                std::fclose(f);
            }
            file_ini_ = std::make_unique<tb::IniManager>(path.string());
        }
        // The hosting program has already started the library, so it is shut down and started
        // again before it is given this configuration's managers.
        tb::api::ShutDown();
        tb::api::StartUp();
        tb::TallowbrindseyInit(&errors_, file_ini_ ? static_cast<tb::IniManager*>(file_ini_.get()) : &memory_ini_);
        tb::SetBusyWait({std::chrono::milliseconds{0}, 600});
        if (trace == Trace::kFile) {
            trace_path_ = (folder_ / "trace.log").string();
            tb::SetTraceSink(tb::MakeFileTraceSink(trace_path_));
        }
    }
    ~Setup() {
        // The sink is taken away before its file is removed at the end of the destructor.
        tb::SetTraceSink(nullptr);
        tb::SetBusyWait({});
        // RunOperation changes this limit for the report rows; putting it back here keeps it from
        // reaching the benchmarks that follow.
        tb::SetReportFollowUpLimit(tb::kDefaultReportFollowUpLimit);
        tb::api::ShutDown();
        tb::api::StartUp();
        tb::TallowbrindseyInit(&errors_, &memory_ini_);
        if (!trace_path_.empty()) std::filesystem::remove(trace_path_);
    }
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    // The first exchange writes the window's state into the host's INI;
    // measured is the settled file, written well before the run, that
    // every later exchange finds unchanged.
    void SettleIni() const {
        if (!file_ini_) return;
        tb::SendComando("GetFechaHora", HostRecord({}));
        // The two entries are the access time and the modification time, both set 60 seconds
        // before now.
        const timespec past[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        ::utimensat(AT_FDCWD, file_ini_->Path().c_str(), past, 0);
    }

    // Keeps the trace file small over a long run.
    void TruncateTrace() const {
        // Does nothing when no trace file was set up. The result is dropped on purpose: a failure
        // only leaves the file longer.
        if (!trace_path_.empty()) (void)::truncate(trace_path_.c_str(), 0);
    }

private:
    std::filesystem::path folder_;
    tb::ErrorManager errors_;
    tbbench::MemoryIni memory_ini_;
    // Null in the memory configuration; the constructor and SettleIni use that to tell the two
    // apart.
    std::unique_ptr<tb::IniManager> file_ini_;
    // Empty when the trace is off, which is the test for whether there is a file to truncate or
    // remove.
    std::string trace_path_;
};

tb::ScriptedAnswer Answer(std::vector<std::string> extras) {
    tb::ScriptedAnswer answer;
    // The count must be taken before the vector is moved from. A chunk with its "S" or "N" gives
    // "2", an empty list gives "0".
    answer.extra_fields_count = std::to_string(extras.size());
    answer.extra_fields = std::move(extras);
    return answer;
}

void OpenDocument(std::int32_t type) {
    if (type >= 0) tb::SendComando("AbrirDocumento", OpeningRecord(type));
}

void RunOperation(benchmark::State& state, const Operation& operation, Ini ini, Trace trace) {
    // Declared before the Setup and so destroyed after it: the restart in Setup's destructor still
    // runs with the scripted driver in place.
    tb::ScriptedDriver script;
    const Setup setup(ini, trace);
    const tb::Record request = operation.request();
    // Has to follow the Setup, which restarts the library. Opening the document and settling the
    // INI both stay outside the timed loop.
    OpenDocument(operation.document_type);
    setup.SettleIni();
    // With the CRLF added when it is queued, each chunk is 200 bytes.
    const std::string chunk(198, 'r');
    if (operation.chunks) tb::SetReportFollowUpLimit(operation.chunks);
    std::int64_t n = 0;
    for (auto _ : state) {
        if (operation.chunks) {
            state.PauseTiming();
            script.ClearCalls();
            setup.TruncateTrace();
            // The conversation in order: the file name, the chunks, then an empty answer. "S"
            // announces another chunk and "N" the last, so with 1000 chunks the first 999 carry
            // "S".
            script.Queue(Answer({"REPORTE.TXT"}));
            for (std::int32_t i = 1; i <= operation.chunks; ++i)
                script.Queue(Answer({chunk + "\r\n", i < operation.chunks ? "S" : "N"}));
            script.Queue(Answer({}));
            state.ResumeTiming();
        } else if (++n % 256 == 0) {
            // Pausing the timer has a cost of its own, so the cleanup is done once in 256
            // iterations instead of in each one.
            state.PauseTiming();
            script.ClearCalls();
            setup.TruncateTrace();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(tb::SendComando(operation.name, request));
    }
}

// Memory INI and no trace, so that the width of the record is the only thing that varies between
// the points. It runs on a type 83 document, like the item row of the table.
void WidthSweep(benchmark::State& state) {
    tb::ScriptedDriver script;
    const Setup setup(Ini::kMemory, Trace::kOff);
    const tb::Record request = WideItemRecord(state.range(0));
    OpenDocument(83);
    std::int64_t n = 0;
    for (auto _ : state) {
        if (++n % 256 == 0) {
            state.PauseTiming();
            script.ClearCalls();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(tb::SendComando("ImprimirItem", request));
    }
}

int Register() {
    for (const Operation& operation : Operations())
        for (const Ini ini : {Ini::kMemory, Ini::kFile})
            for (const Trace trace : {Trace::kOff, Trace::kFile}) {
                const std::string name = std::string("Table/") + operation.label +
                                         (ini == Ini::kMemory ? "/ini:memory" : "/ini:file") +
                                         (trace == Trace::kOff ? "/trace:off" : "/trace:file");
                // The row is captured by reference, which holds because it sits in the static
                // vector; ini and trace are loop variables and must be copied. The name reads, for
                // example, Table/item/ini:memory/trace:off.
                auto* b = benchmark::RegisterBenchmark(name.c_str(), [&operation, ini, trace](benchmark::State& s) {
                    RunOperation(s, operation, ini, trace);
                });
                b->Unit(operation.chunks ? benchmark::kMillisecond : benchmark::kMicrosecond)->UseRealTime();
            }
    auto* sweep = benchmark::RegisterBenchmark("Width/item", WidthSweep);
    // The first point is the seven item fields alone; the others add 25, 50, 100, 200, 300 and 400
    // host fields.
    for (const int fields : {7, 32, 57, 107, 207, 307, 407}) sweep->Arg(fields);
    sweep->ArgName("fields")->Unit(benchmark::kMicrosecond)->UseRealTime();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before RunBenchmarks, which runs only what is registered by then.
    Register();
    return tbbench::RunBenchmarks(argc, argv);
}
