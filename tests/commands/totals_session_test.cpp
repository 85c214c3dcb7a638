// Documents end to end on the simulated printer: opened and filled with items
// by their commands sent directly, then totalled, paid and closed by name.
#include <gtest/gtest.h>

#include "commands/layer_state.h"
#include "driver/exchange.h"
#include "tallowbrindsey/simulated_printer.h"
#include "tallowbrindsey/tallowbrindsey.h"
#include "test_support.h"

namespace tallowbrindsey {
namespace {

struct Value {
    const char* name;
    FieldType type;
    const char* value;
};

class TotalsSessionTest : public testing::PrinterTest {
protected:
    // A document of the type opened, as its opening leaves the layer.
    void Open(std::int32_t document_type, const std::string& command) {
        commands::State().current_document_type = document_type;
        SendText(command);
    }
    static void SendText(const std::string& text) {
        StringTheory command(text);
        Send(1, command);
    }

    static std::string Scc(std::string_view operation, std::initializer_list<Value> values = {}) {
        LayoutBuilder builder;
        for (const Value& v : values) builder.Add(v.name, v.type);
        Record request(builder.Build());
        for (const Value& v : values) EXPECT_TRUE(request.Set(v.name, v.value)) << v.name;
        return SendComando(operation, request);
    }
};

const FieldType kU8 = field::U8();
const FieldType kText = field::Text(30);

TEST_F(TotalsSessionTest, Ticket) {
    Open(83, "0A01|0000");
    SendText("0A02|0000|||||Agua|2|123456|2100");
    EXPECT_EQ(Scc("ImprimirSubTotal", {{"IMPRIMEELSUBTOTAL", kU8, "1"}}), "1,0|2,1000|3,0|4,0|5,1|6,24.69");
    EXPECT_EQ(Scc("ImprimirDescuento", {{"DESCRIPCION", kText, "Promo"},
                                        {"MONTODESCUENTOAJUSTE", kText, "0.69"},
                                        {"TASAIVA", kText, "21"}}),
              "1,0|2,1000|3,0|4,0|5,24.00");
    EXPECT_EQ(Scc("ImprimirOtrosTributos", {{"AGREGAR", kU8, "1"},
                                            {"EXT6A9", kU8, "5"},
                                            {"DESCRIPCION", kText, "Perc."},
                                            {"MONTO", kText, "1.00"}}),
              "1,0|2,1000|3,0|4,0|5,24.00");
    EXPECT_EQ(Scc("InformacionComprobanteEnCurso"), "1,0|2,1000|3,0|4,0|5,0A01|6,1|7,24.00");
    EXPECT_EQ(Scc("ImprimirPago", {{"PAGO", kU8, "1"},
                                   {"DESCRIPCION01", kText, "Efectivo"},
                                   {"CODIGODEFORMADEPAGO", kU8, "8"},
                                   {"MONTODEPAGO", kText, "30"}}),
              "1,0|2,1000|3,0|4,0|5,24.00|6,0.00");
    EXPECT_EQ(Scc("CerrarDocumento", {{"CORTARPAPEL", kU8, "1"}}), "1,0|2,0|3,0|4,0|5,1");
    // The family stays that of the closed ticket: the printer refuses.
    EXPECT_EQ(Scc("Cancelar"), "1,0|2,1|3,0|4,2");
    EXPECT_EQ(Scc("InformacionUltimaRespuesta"), "1,0|2,0|3,0|4,0|5,2");
    EXPECT_EQ(Scc("CerrarDocumento"), "1,0|2,1|3,0|4,2");
    EXPECT_EQ(commands::State().current_document_type, 83);

    Open(83, "0A01|0000");
    EXPECT_EQ(Scc("Cancelar"), "1,0|2,0|3,0|4,0");
}

TEST_F(TotalsSessionTest, InvoiceWithAnotherTax) {
    Open(81, "0B01|0000");
    SendText("0B02|0000|||||Silla|3|500000|2100");
    EXPECT_EQ(Scc("ImprimirOtrosTributos", {{"DESCRIPCION", kText, "Imp. interno"}, {"MONTO", kText, "2"}}),
              "1,0|2,1000|3,0|4,0|5,150.00");
    EXPECT_EQ(commands::State().extendido, std::string(20, ' '));
    EXPECT_EQ(Scc("ImprimirPago", {{"MONTODEPAGO", kText, "150"}}), "1,0|2,1000|3,0|4,0|5,150.00|6,0.00");
    EXPECT_EQ(Scc("CerrarDocumento"), "1,0|2,0|3,0|4,0|5,1");
}

TEST_F(TotalsSessionTest, DnfhAndGenericDocuments) {
    Open(91, "1001|0000");
    EXPECT_EQ(Scc("DNFHPreferencias", {{"IMPRIMEQR", kText, "1"}}), "1,0|2,2000|3,0|4,0");
    EXPECT_EQ(Scc("ImprimirSubTotal", {{"IMPRIMESUBTOTAL", kText, "1"}}), "1,0|2,2000|3,0|4,0|5,0|6,0.00");
    EXPECT_EQ(Scc("InformacionUltimaRespuesta"), "1,0|2,2000|3,0|4,0|5,0|6,0.00") << "no query for a DNFH document";
    EXPECT_EQ(Scc("CerrarDocumento"), "1,0|2,0|3,0|4,0|5,1");

    Open(0, "0E01|0000");
    SendText("0E02|0000|una linea");
    EXPECT_EQ(Scc("ImprimirPago", {{"MONTODEPAGO", kText, "1"}}), "1,0|2,2000|3,0|4,0") << "nothing sent";
    EXPECT_EQ(Scc("Cancelar"), "1,0|2,2000|3,0|4,0") << "nothing sent";
    EXPECT_EQ(Scc("CerrarDocumento", {{"CORTARPAPEL", kText, "1"}}), "1,0|2,0|3,0|4,0|5,1");
}

}  // namespace
}  // namespace tallowbrindsey
