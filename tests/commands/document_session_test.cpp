// A document from opening to text lines, against the simulated printer.
#include <gmock/gmock.h>

#include "commands/layer_state.h"
#include "driver/exchange.h"
#include "named_request.h"
#include "tallowbrindsey/tallowbrindsey.h"
#include "test_support.h"

namespace tallowbrindsey {
namespace {

using ::testing::EndsWith;
using testing::Request;

class DocumentSessionTest : public testing::PrinterTest {};

Record Item(const std::string& description, const std::string& quantity, const std::string& price) {
    return Request({{"DESCRIPCIONITEM", field::Text(40), description},
                    {"CANTIDAD", field::Text(10), quantity},
                    {"PRECIOUNITARIO", field::Text(10), price},
                    {"TASAIVA", field::Text(10), "21"}});
}

TEST_F(DocumentSessionTest, InvoiceOpensWithTheCustomerData) {
    const Record invoice = Request({{"TIPODOCUMENTO", field::I32(), "81"}, {"IMPRESION", field::I32(), "1"}});
    const Record customer = Request({{"NOMBRELINEA01", field::Text(40), "Juan Perez"}, {"DOCUMENTOTIPO", field::Text(2), "80"}});
    EXPECT_EQ(SendComando("AbrirDocumento", invoice), "");  // nothing sent yet
    // An item before the opening command reached the printer is refused.
    EXPECT_THAT(SendComando("ImprimirItem", Item("Agua", "2", "12.5")), EndsWith("|4,2"));
    SendComando("AbrirDocumento", invoice);  // the item line left its word
    EXPECT_THAT(SendComando("CargarDatosCliente", customer), EndsWith("|4,0"));
    EXPECT_THAT(SendComando("ImprimirItem", Item("Agua", "2", "12.5")), EndsWith("|4,0|5,1|6,25.00"));
    EXPECT_THAT(SendComando("ImprimirItem", Item("Pan", "1", "0.25")), EndsWith("|4,0|5,2|6,25.25"));
    EXPECT_THAT(SendComando("ImprimirTexto", Request({{"TEXTO", field::Text(20), "Gracias"}})), EndsWith("|4,0"));
    EXPECT_THAT(SendComando("ImprimirVariasLineas", Request({{"L1", field::Text(150), "Uno"}})), EndsWith("|4,0"));
}

TEST_F(DocumentSessionTest, TicketOpensAtOnce) {
    EXPECT_THAT(SendComando("AbrirDocumento", Request({{"TIPODOCUMENTO", field::I32(), "83"}})), EndsWith("|4,0"));
    EXPECT_EQ(SendComando("CargarDatosCliente", Record(Layout{})), SendComando("SetPort", RecordView{}));
    EXPECT_THAT(SendComando("ImprimirItem", Item("Agua", "1", "10")), EndsWith("|4,0|5,1|6,10.00"));
    // A second ticket while this one is open is refused.
    EXPECT_THAT(SendComando("AbrirDocumento", Request({{"TIPODOCUMENTO", field::I32(), "83"}})), EndsWith("|4,2"));
}

TEST_F(DocumentSessionTest, GenericDocumentOfTypeZero) {
    EXPECT_THAT(SendComando("AbrirDocumento", Record(Layout{})), EndsWith("|4,0"));
    EXPECT_THAT(SendComando("ImprimirItem", Request({{"TEXTO", field::Text(20), "Hola"}})), EndsWith("|4,0"));
    EXPECT_THAT(SendComando("ImprimirUnitario", Request({{"L1", field::Text(150), "Uno"}})), EndsWith("|4,0"));
}

}  // namespace
}  // namespace tallowbrindsey
