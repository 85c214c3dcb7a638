// The reference host's scc call, run end to end: the built host on a session
// file in a temporary folder, with the trace on standard error.
#include <gmock/gmock.h>

#include "host_run.h"

namespace tallowbrindsey {
namespace {

using ::testing::HasSubstr;

class HostSccTest : public testing::TempFolderTest {
protected:
    testing::HostResult Host(const std::string& session) {
        testing::WriteFile(Folder() / "session.tb", session);
        return testing::RunHost(Folder(), "--trace session.tb");
    }
};

TEST_F(HostSccTest, FieldsMakeOneRecordInTheOrderGiven) {
    const auto result = Host(R"(init
scc StatusFiscal
scc SetPort PORT:u8=3 BAUD:i32=9600
scc Informacion G.A:u8=1 G.B:dec(5,2)=1.5 L:text(2)[3]=a,b X:i16[2]=-1 "T:text(20)=con blancos" LOC:Z:ztext(4)=zz
scc CerrarJornadaFiscal CIERRE:text(7)=CierreX
scc StatusFiscal
scc Nada
)");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("3=0830|0000|1|1.50|a b|-10|con blancos|zz\n"));
    EXPECT_THAT(result.err, HasSubstr("Abrir Puerto=0 BaudRate=9600"));
    EXPECT_THAT(result.err, HasSubstr("3=0802|0001\n"));
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(result.out.substr(start, end - start));
    ASSERT_EQ(lines.size(), 6u) << result.out;
    EXPECT_EQ(lines[0], "") << "no exchange yet";
    EXPECT_EQ(lines[1], "") << "SetPort sends nothing";
    EXPECT_EQ(lines[2].rfind("1,0|2,0|3,0|4,0|5,", 0), 0u);
    EXPECT_EQ(lines[3], "1,0|2,0|3,0|4,0|5,1") << "the first X closing";
    EXPECT_EQ(lines[4], "0");
    EXPECT_EQ(lines[5], lines[3]) << "a name that matches nothing: the previous answer";
}

TEST_F(HostSccTest, GenericDocumentClosedByName) {
    // From load the document type is 0: the generic family.
    const auto result = Host(R"(init
send 1 0E01|0000
scc ImprimirPago MONTODEPAGO:dec(11,2)=10
scc Cancelar
scc CerrarDocumento CORTARPAPEL:u8=1 IMPRIMECOLAS:u8=1 "DESCRIPCIONDEREEMPLAZO01:text(40)=Gracias"
scc InformacionComprobanteEnCurso
)");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("0E06 Cfg01 - L:Extension =0401\n"));
    EXPECT_THAT(result.err, HasSubstr("3=0E06|0401||Gracias||||\n"));
    EXPECT_EQ(result.out,
              "1,0|2,2000|3,0|4,0\n"
              "1,0|2,2000|3,0|4,0\n"
              "1,0|2,2000|3,0|4,0\n"
              "1,0|2,0|3,0|4,0|5,1\n"
              "1,0|2,0|3,0|4,0|5,1\n");
}

TEST_F(HostSccTest, FieldsThatCannotBeBuiltStopTheSession) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"scc", "scc takes an operation"},
        {"scc Informacion A=1", "is not NAME:TYPE=VALUE"},
        {"scc Informacion A:u8", "is not NAME:TYPE=VALUE"},
        {"scc Informacion A:float=1", "unknown type \"float\""},
        {"scc Informacion A:dec(40,2)=1", "field A: a packed decimal has 1 to 31 digits"},
        {"scc Informacion A:u8=256", "value \"256\" does not fit field A"},
        {"scc Informacion A:text(2)=abc", "value \"abc\" does not fit field A"},
        {"scc Informacion L:u8[2]=1,2,3", "element 3 \"3\" does not fit field L"},
        {"scc Informacion G.X:u8=1 Y:u8=2 G.Z:u8=3", "the fields of group G must stand together"},
    };
    for (const auto& c : cases) {
        const auto result = Host(c.line);
        EXPECT_EQ(result.status, 2) << c.line;
        EXPECT_THAT(result.err, HasSubstr(c.message)) << c.line;
    }
}

TEST_F(HostSccTest, TicketWithItemAndTextLines) {
    const auto result = Host(R"(scc AbrirDocumento TIPODOCUMENTO:i32=83 ALMACENARDESCRIPCIONESDEITEMS:i32=1
scc CargarDatosCliente NOMBRELINEA01:text(40)=Nadie
scc ImprimirItem DESCRIPCIONITEM:text(40)=Agua CANTIDAD:text(10)=2 PRECIOUNITARIO:text(10)=12.5 TASAIVA:text(5)=21
scc ImprimirTexto "TEXTO:text(150)=Gracias por su compra"
scc ImprimirVariasLineas L1:text(150)=Uno L2:text(150)=Dos
)");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("3=0A01|0080\n"));
    EXPECT_THAT(result.err, HasSubstr("3=0A02|0000|||||Agua|2|125000|2100|||||||\n"));
    EXPECT_THAT(result.err, HasSubstr("3=0E02|0000|Gracias por su compra\n"));
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = result.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(result.out.substr(start, end - start));
    ASSERT_EQ(lines.size(), 5u) << result.out;
    EXPECT_THAT(lines[0], ::testing::EndsWith("|4,0")) << "the ticket opened at once";
    EXPECT_EQ(lines[1], lines[0]) << "a ticket takes no customer data";
    EXPECT_THAT(lines[2], ::testing::EndsWith("|4,0|5,1|6,25.00"));
    EXPECT_THAT(lines[3], ::testing::EndsWith("|4,0"));
    EXPECT_THAT(lines[4], ::testing::EndsWith("|4,0"));
}

}  // namespace
}  // namespace tallowbrindsey
