// The Bematech driver's tables, reports, non-fiscal receipts and formatting. The tag and bar-code
// bytes are tables of cases written from the printer's command set; the rest runs on the emulated
// printer through a pseudo-terminal, the expected commands written by hand.
#include <DonoECFTeste.h>
#include <VOZaECFBematech.h>
#include <VOZaECFEscECF.h>
#include <VOZaPosPrinterTipos.h>

#include <gtest/gtest.h>

namespace {

using ecfteste::DonoECFTeste;

QByteArray H(const char* hex)
{
    return QByteArray::fromHex(hex);
}

std::string Legivel(const QByteArray& b)
{
    return b.toHex(' ').toStdString();
}

// --- formatting tags -------------------------------------------------------------------------------

TEST(BematechTags, CadaTagDeCaracterDaSeusBytes)
{
    const struct {
        const char* tag;
        const char* bytes;
    } casos[] = {
        {"<e>", "0e"},       {"</e>", "14"},   {"<n>", "1b45"},   {"</n>", "1b46"},     {"<s>", "1b2d01"},
        {"</s>", "1b2d00"},  {"<c>", "1b0f"},  {"</c>", "12"},    {"<i>", "1b34"},      {"</i>", "1b35"},
        {"<N>", "1b45"},     {"<ad>", ""},     {"<fn>", ""},      {"</linha_simples>", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Legivel(TraduzirTagBematech(c.tag)), Legivel(H(c.bytes))) << c.tag;
}

// The Bematech driver with the version its printer would give.
class BematechVersao : public TVOZaECFBematech {
public:
    using TVOZaECFBematech::TVOZaECFBematech;
    QString versao;
    QString GetNumVersao() override { return versao; }
};

struct CasoBarras {
    const char* nome;
    const char* tag;
    QByteArray conteudo;
    const char* versao;  // nullptr: asked by the ESC/ECF driver
    TVOZaECFConfigBarras barras;
    QByteArray esperado;
};

// GS w, GS h, GS k 132 (margin), GS H, then GS k type, length and the code.
QByteArray Barras(const char* cabecalho, char tipo, const QByteArray& codigo)
{
    return H(cabecalho) + QByteArray("\x1d" "k") + tipo + char(codigo.size()) + codigo;
}

const char* const kPadrao = "1d7702 1d6832 1d6b840000 1d4800";

TEST(BematechTags, CodigosDeBarrasComAsDefinicoesDoDono)
{
    TVOZaECFConfigBarras mostrar;
    mostrar.MostrarCodigo = true;
    mostrar.LarguraLinha = 9;
    mostrar.Altura = 300;
    mostrar.Margem = 300;
    TVOZaECFConfigBarras estreita;
    estreita.LarguraLinha = 1;
    estreita.Altura = 7;
    const QByteArray longo(300, '7');

    const CasoBarras casos[] = {
        {"EAN-13 curto", "<ean13>", "789", "010200", {}, Barras(kPadrao, 'C', "000000000789")},
        {"EAN-13 com brancos", "<ean13>", " 7891234567895 ", "010200", {}, Barras(kPadrao, 'C', "789123456789")},
        {"EAN-8 cortado", "<ean8>", "123456789", "010200", {}, Barras(kPadrao, 'D', "1234567")},
        {"UPC-A", "<upca>", "12", "010200", {}, Barras(kPadrao, 'A', "00000000012")},
        {"intercalado", "<inter>", "0123", "010200", {}, Barras(kPadrao, 'F', "0123")},
        {"code 93", "<code93>", "abc", "010200", {}, Barras(kPadrao, 'H', "abc")},
        {"code 128", "<code128>", "A-1", "010200", {}, Barras(kPadrao, 'I', "A-1")},
        {"MSI", "<msi>", "42", "010200", {}, Barras(kPadrao, char(130), "42")},
        {"code 39 ganha asteriscos", "<code39>", "ABC", "010200", {}, Barras(kPadrao, 'E', "*ABC*")},
        {"code 39 já com asteriscos", "<code39>", "*ABC*", "010200", {}, Barras(kPadrao, 'E', "*ABC*")},
        {"code 39 com um só", "<code39>", "*ABC", "010200", {}, Barras(kPadrao, 'E', "*ABC*")},
        {"codabar ganha asteriscos", "<codabar>", "A12B", "010200", {}, Barras(kPadrao, 'G', "*A12B*")},
        {"code 39 em impressora antiga", "<code39>", "ABC", "010000", {}, QByteArray()},
        {"codabar em impressora antiga", "<codabar>", "ABC", "3.10", {}, QByteArray()},
        {"EAN-13 em impressora antiga", "<ean13>", "789", "010000", {}, Barras(kPadrao, 'C', "000000000789")},
        {"code 39 pelo ESC/ECF", "<code39>", "ABC", nullptr, {}, Barras(kPadrao, 'E', "ABC")},
        {"mostrando o código, largura e altura no limite, margem em dois bytes", "<ean8>", "1", "010200", mostrar,
         Barras("1d7704 1d68ff 1d6b842c01 1d4802", 'D', "0000001")},
        {"largura abaixo do mínimo", "<code128>", "X", "010200", estreita, Barras("1d7702 1d6807 1d6b840000 1d4800", 'I', "X")},
        // The length is one byte: what is past 255 would be read as commands.
        {"código longo cortado em 255", "<code128>", longo, "010200", {}, Barras(kPadrao, 'I', longo.left(255))},
        {"outro bloco fica como veio", "<ce>", " texto ", "010200", {}, QByteArray(" texto ")},
    };
    for (const auto& c : casos) {
        DonoECFTeste dono;
        dono.barras = c.barras;
        std::unique_ptr<TVOZaECFClass> driver;
        if (c.versao) {
            auto b = std::make_unique<BematechVersao>(&dono);
            b->versao = QString::fromLatin1(c.versao);
            driver = std::move(b);
        } else {
            driver = std::make_unique<TVOZaECFEscECF>(&dono);
        }
        dono.driver = driver.get();
        EXPECT_EQ(Legivel(TraduzirTagBlocoBematech(c.tag, c.conteudo, driver.get())), Legivel(c.esperado)) << c.nome;
        if (c.versao) {
            EXPECT_EQ(Legivel(driver->TraduzirTagBloco(c.tag, c.conteudo)), Legivel(c.esperado)) << c.nome;
        }
    }
}

}  // namespace
