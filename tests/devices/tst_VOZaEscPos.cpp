// The printer dialects on a real port: every tag of the markup on every dialect from golden tables
// (tests/devices/dados/escpos/<dialect>.txt, format in their headers), the initialise prefix once
// per activation, code-page switches, barcode content, key codes, the dialect of each model.
#include <CaminhosTeste.h>
#include <VOZaDevice.h>
#include <VOZaEscBematech.h>
#include <VOZaEscPosEpson.h>
#include <VOZaPosPrinter.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include <Bytes.h>

namespace {

using M = TVOZaPosPrinterModelo;
using PC = TVOZaPosPaginaCodigo;
using F = TVOZaPosTipoFonte;

using testsupport::Dump;

// fromHex skips characters that are not hex digits, so the spaces are free layout: H("1B 32") is
// two bytes.
QByteArray H(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// The models the golden suite runs on. A model added here needs a table file named after its
// ModeloStr, or its run stops at the failed open.
const M kModelos[] = {
    M::ppTexto,      M::ppEscPosEpson, M::ppEscBematech, M::ppEscDaruma,  M::ppEscVox,     M::ppEscDiebold,
    M::ppEscEpsonP2, M::ppCustomPos,   M::ppEscPosStar,  M::ppEscZJiang,  M::ppEscGPrinter,
};

// Reverses NumeroPaginaCodigo by trying each page until one gives the number. An unknown number
// throws, and Configurar does not catch it, so it leaves as an exception and not as a false
// return.
PC PaginaDoNumero(int numero)
{
    for (PC pc : {PC::pcNone, PC::pc437, PC::pc850, PC::pc852, PC::pc860, PC::pcUTF8, PC::pc1252})
        if (NumeroPaginaCodigo(pc) == numero)
            return pc;
    throw std::invalid_argument("code page " + std::to_string(numero));
}

// A printer on a file port whose transmissions the test keeps, one entry per transmission.
struct Impressora {
    TVOZaPosPrinter p;
    QList<QByteArray> enviados;

    // The hook captures this, so the object has to stay where it was built.
    Impressora(M modelo, const QString& arquivo)
    {
        p.SetModelo(modelo);
        p.SetPorta(QStringLiteral("FILE:") + arquivo);
        // The bool is left untouched, so a transmission is recorded here and still reaches the
        // file. The tests that read the file back depend on that.
        p.OnEnviarStringDevice = [this](const QByteArray& s, bool&) { enviados.append(s); };
    }
    // Joins the transmissions in order. A comparison with this result checks the bytes but not how
    // they were split between transmissions.
    QByteArray tudo() const
    {
        QByteArray r;
        for (const QByteArray& e : enviados)
            r += e;
        return r;
    }
};

QString PastaDados()
{
    return CaminhoTeste("/dados/escpos");
}

// --- golden tables ---------------------------------------------------------------------------------

// "1B 21 08 "ab" " "*23" as bytes; false with a message on a token it does not know.
bool LerEsperado(const QByteArray& texto, QByteArray& bytes, std::string& erro)
{
    // The output is emptied first and then grows token by token, so after a failure it holds the
    // bytes read up to the bad token.
    bytes.clear();
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n) {
        if (texto[i] == ' ') {
            ++i;
            continue;
        }
        // There is no escape inside quotes: the next quote ends the literal, so a quote byte has
        // to be written as the hex token 22.
        if (texto[i] == '"') {
            const qsizetype fim = texto.indexOf('"', i + 1);
            if (fim < 0) {
                erro = "unterminated quote";
                return false;
            }
            const QByteArray literal = texto.mid(i + 1, fim - i - 1);
            i = fim + 1;
            // A repeat count has to touch the closing quote. For " "*23 the digits after the star
            // give 23 spaces; a star with no digits converts to 0 and the literal adds nothing.
            int vezes = 1;
            if (i < n && texto[i] == '*') {
                qsizetype j = i + 1;
                while (j < n && texto[j] >= '0' && texto[j] <= '9')
                    ++j;
                vezes = texto.mid(i + 1, j - i - 1).toInt();
                i = j;
            }
            bytes += literal.repeated(vezes);
            continue;
        }
        // A hex token runs to the next space and nothing else ends it, so a literal glued to it,
        // as in 1B"ab", becomes part of the token and is refused.
        qsizetype j = i;
        while (j < n && texto[j] != ' ')
            ++j;
        const QByteArray token = texto.mid(i, j - i);
        bool ok = false;
        const int v = token.toInt(&ok, 16);
        // The size test is needed besides ok, because toInt in base 16 also accepts "8" or "108".
        // Two digits keep the value within one byte.
        if (token.size() != 2 || !ok) {
            erro = "bad token '" + token.toStdString() + "'";
            return false;
        }
        bytes += char(v);
        i = j;
    }
    return true;
}

using CampoCmd = QByteArray TVOZaPosComandos::*;

// Maps the names used in "Cmd." lines to pointers to members, so one comparison serves every
// field. The golden test wants each name here exactly once per table, so a new entry also needs a
// line in every dialect's file.
const std::map<std::string, CampoCmd>& CamposCmd()
{
    using C = TVOZaPosComandos;
    static const std::map<std::string, CampoCmd> campos = {
        {"Beep", &C::Beep},
        {"AlinhadoCentro", &C::AlinhadoCentro},
        {"AlinhadoDireita", &C::AlinhadoDireita},
        {"AlinhadoEsquerda", &C::AlinhadoEsquerda},
        {"CorteParcial", &C::CorteParcial},
        {"DesligaAlturaDupla", &C::DesligaAlturaDupla},
        {"DesligaInvertido", &C::DesligaInvertido},
        {"DesligaModoPagina", &C::DesligaModoPagina},
        {"EspacoEntreLinhasPadrao", &C::EspacoEntreLinhasPadrao},
        {"ImprimePagina", &C::ImprimePagina},
        {"LigaAlturaDupla", &C::LigaAlturaDupla},
        {"LigaInvertido", &C::LigaInvertido},
        {"FonteNormal", &C::FonteNormal},
        {"LigaCondensado", &C::LigaCondensado},
        {"CorteTotal", &C::CorteTotal},
        {"EspacoEntreLinhas", &C::EspacoEntreLinhas},
        {"LigaExpandido", &C::LigaExpandido},
        {"DesligaCondensado", &C::DesligaCondensado},
        {"DesligaExpandido", &C::DesligaExpandido},
        {"DesligaItalico", &C::DesligaItalico},
        {"DesligaNegrito", &C::DesligaNegrito},
        {"DesligaSublinhado", &C::DesligaSublinhado},
        {"FonteA", &C::FonteA},
        {"FonteB", &C::FonteB},
        {"LigaItalico", &C::LigaItalico},
        {"LigaModoPagina", &C::LigaModoPagina},
        {"LigaNegrito", &C::LigaNegrito},
        {"LigaSublinhado", &C::LigaSublinhado},
        {"PuloDeLinha", &C::PuloDeLinha},
        {"Zera", &C::Zera},
    };
    return campos;
}

// Every golden table prints at least these inputs: each plain tag of the markup (the logo is the
// business of the image commands) and the alignment and drawer blocks.
const char* const kEntradasObrigatorias[] = {
    "<e>", "</e>", "<a>", "</a>", "<n>", "</n>", "<s>", "</s>", "<c>", "</c>", "<i>", "</i>", "</fn>", "</fa>",
    "</fb>", "<in>", "</in>", "</ae>", "</ce>", "</ad>", "</linha_simples>", "</linha_dupla>",
    "</pular_linhas>", "</corte>", "</corte_parcial>", "</corte_total>", "</abre_gaveta>", "</beep>", "</zera>",
    "</lf>", "</cr>", "</reset>", "<mp>", "</mp>", "</mp_imprimir>", "</mp_configurar>",
    "<abre_gaveta>2</abre_gaveta>", "<ce>ab</ce>", "<ad>ab</ad>", "<ae>ab</ae>",
};

// A table entry is a single line, so line breaks are written as a backslash and a letter and
// become real characters here. It follows that a table cannot print a literal backslash followed
// by n or r.
QString Desescapar(const QByteArray& entrada)
{
    QString t = QString::fromUtf8(entrada);
    t.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
    return t;
}

// Applies "{...}" settings; false with a message on a setting it does not know.
bool Configurar(TVOZaPosPrinter& p, const QByteArray& ajustes, bool& semInicializar, std::string& erro)
{
    // Reset here so that a block without SemInicializar gives false whatever the caller passed in.
    semInicializar = false;
    // simplified() folds runs of white space into one space. An empty block still splits into one
    // empty item, which the first test in the loop skips.
    for (const QByteArray& item : ajustes.simplified().split(' ')) {
        if (item.isEmpty())
            continue;
        if (item == "SemInicializar") {
            semInicializar = true;
            continue;
        }
        const qsizetype igual = item.indexOf('=');
        const QByteArray nome = item.left(igual);
        // Without '=' the value is empty, so the conversion below fails and the item is reported
        // as a bad setting.
        const QByteArray valor = igual < 0 ? QByteArray() : item.mid(igual + 1);
        bool ok = false;
        const int v = valor.toInt(&ok);
        // Tested before the number check because its value is a word. TipoCorte with any other
        // word ends as a bad setting, and TipoCorte=1 passes the number check and ends as an
        // unknown one.
        if (nome == "TipoCorte" && (valor == "total" || valor == "parcial")) {
            p.TipoCorte = valor == "parcial" ? TVOZaPosTipoCorte::ctParcial : TVOZaPosTipoCorte::ctTotal;
            continue;
        }
        if (!ok) {
            erro = "bad setting '" + item.toStdString() + "'";
            return false;
        }
        // The quint8 settings wrap silently: TempoON=300 would be stored as 44. Tables have to
        // stay within 0 to 255 for them.
        if (nome == "LinhasEntreCupons")
            p.LinhasEntreCupons = v;
        else if (nome == "CortaPapel")
            p.CortaPapel = v != 0;
        else if (nome == "TempoON")
            p.ConfigGaveta.TempoON = quint8(v);
        else if (nome == "TempoOFF")
            p.ConfigGaveta.TempoOFF = quint8(v);
        else if (nome == "Colunas")
            p.ColunasFonteNormal = v;
        else if (nome == "EspacoEntreLinhas")
            p.EspacoEntreLinhas = quint8(v);
        else if (nome == "Pagina")
            p.PaginaDeCodigo = PaginaDoNumero(v);
        else {
            // Settings to the left of the failing one have already been applied. The caller drops
            // that printer and goes on to the next line, so nothing has to be undone.
            erro = "unknown setting '" + nome.toStdString() + "'";
            return false;
        }
    }
    return true;
}

// Fixture of the golden run, with the model as its parameter. The temporary folder belongs to one
// test and is deleted with it, so models do not share an output file.
class EscPosGolden : public ::testing::TestWithParam<M> {
protected:
    QTemporaryDir dir;
    QString arquivo() const { return dir.path() + QStringLiteral("/impressao.bin"); }
};

}  // namespace

// Reads the dialect's table line by line, checks a command field or prints the input and compares
// the bytes, then checks that the table was complete. A bad line is recorded as a failure and
// skipped, so one run reports all of them.
TEST_P(EscPosGolden, CadaTagNoDialeto)
{
    ASSERT_TRUE(dir.isValid());
    // A throwaway printer is built just to learn the dialect's own name, because files are named
    // after that and not after the enumerator: ppEscVox reads EscElgin.txt.
    const QString modeloStr = Impressora(GetParam(), arquivo()).p.PosPrinter().ModeloStr();
    const QString caminho = PastaDados() + QLatin1Char('/') + modeloStr + QStringLiteral(".txt");
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();

    std::map<std::string, int> camposVistos;
    QSet<QByteArray> entradas;
    int numero = 0;
    int casos = 0;
    while (!f.atEnd()) {
        const QByteArray linha = f.readLine().trimmed();
        // Counted before blank lines and comments are skipped, so the number in a failure message
        // is the real line of the file.
        ++numero;
        if (linha.isEmpty() || linha.startsWith('#'))
            continue;
        const std::string onde = modeloStr.toStdString() + ".txt:" + std::to_string(numero) + ": ";
        // The first "=>" splits the line, so an input cannot contain that pair. Both sides are
        // trimmed, which also drops spaces at the ends of the input.
        const qsizetype seta = linha.indexOf("=>");
        if (seta < 0) {
            ADD_FAILURE() << onde << "no '=>'";
            continue;
        }
        QByteArray entrada = linha.left(seta).trimmed();
        QByteArray esperado;
        std::string erro;
        if (!LerEsperado(linha.mid(seta + 2).trimmed(), esperado, erro)) {
            ADD_FAILURE() << onde << erro;
            continue;
        }
        ++casos;

        // A new printer for each line, so font state or settings from one line cannot change the
        // bytes of the next.
        Impressora imp(GetParam(), arquivo());
        // These lines compare the stored command itself and never activate the port.
        if (entrada.startsWith("Cmd.")) {
            const std::string nome = entrada.mid(4).toStdString();
            const auto it = CamposCmd().find(nome);
            if (it == CamposCmd().end()) {
                ADD_FAILURE() << onde << "no such field " << nome;
                continue;
            }
            ++camposVistos[nome];
            EXPECT_EQ(Dump(imp.p.PosPrinter().Cmd.*(it->second)), Dump(esperado)) << onde << entrada.constData();
            continue;
        }

        bool semInicializar = false;
        if (entrada.startsWith('{')) {
            const qsizetype fim = entrada.indexOf('}');
            // The order matters: with no closing brace fim is negative, and the short circuit
            // keeps Configurar from being given a meaningless range. The slice leaves out both
            // braces.
            if (fim < 0 || !Configurar(imp.p, entrada.mid(1, fim - 1), semInicializar, erro)) {
                ADD_FAILURE() << onde << (fim < 0 ? std::string("unterminated '{'") : erro);
                continue;
            }
            entrada = entrada.mid(fim + 1).trimmed();
        }
        // Stored after the settings block is removed and before unescaping, so it has the spelling
        // used in kEntradasObrigatorias. A required tag counts as printed even when its line
        // carries settings.
        entradas.insert(entrada);
        try {
            // Settings are already in place when the port opens. Initialising here and then
            // clearing the record leaves the bytes of the input alone; with SemInicializar the
            // prefix is still pending, so it travels with Imprimir and the table has to list it.
            imp.p.Ativar();
            if (!semInicializar)
                imp.p.Inicializar();
            imp.enviados.clear();
            imp.p.Imprimir(Desescapar(entrada));
        } catch (const std::exception& e) {
            ADD_FAILURE() << onde << entrada.constData() << ": " << e.what();
            continue;
        }
        EXPECT_EQ(Dump(imp.tudo()), Dump(esperado)) << onde << entrada.constData();
    }

    // Keeps a table that is empty or holds nothing but comments from passing with no comparison
    // made.
    EXPECT_GT(casos, 0);
    // Indexing the map creates a zero for a name never seen, so a missing field fails as 0 against
    // 1 and a repeated one as 2 against 1.
    for (const auto& [nome, campo] : CamposCmd())
        EXPECT_EQ(camposVistos[nome], 1) << modeloStr.toStdString() << ": Cmd." << nome << " listed once";
    for (const char* obrigatoria : kEntradasObrigatorias)
        EXPECT_TRUE(entradas.contains(obrigatoria)) << modeloStr.toStdString() << ": no line prints " << obrigatoria;
}

INSTANTIATE_TEST_SUITE_P(Dialetos, EscPosGolden, ::testing::ValuesIn(kModelos),
                         [](const ::testing::TestParamInfo<M>& info) {
                             // The returned text becomes part of the test name, where GoogleTest
                             // needs it to be unique and made of letters, digits or underscores.
                             return NomeModelo(info.param).toStdString();
                         });

// --- the dialect of each model ---------------------------------------------------------------------

namespace {

// The order counts, because the list is compared element by element with TagsNaoSuportadas.
QStringList TagsModoPagina()
{
    return {QStringLiteral("<mp>"),          QStringLiteral("</mp>"),         QStringLiteral("</mp_imprimir>"),
            QStringLiteral("<mp_direcao>"),  QStringLiteral("<mp_esquerda>"), QStringLiteral("<mp_topo>"),
            QStringLiteral("<mp_largura>"),  QStringLiteral("<mp_altura>"),   QStringLiteral("<mp_espaco>"),
            QStringLiteral("</mp_configurar>")};
}

class EscPos : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString arquivo() const { return dir.path() + QStringLiteral("/impressao.bin"); }
    // A file that cannot be opened gives the same empty result as an empty file. The file is read
    // again on each call, so the result follows what has been written so far.
    QByteArray conteudo() const
    {
        QFile f(arquivo());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

TEST_F(EscPos, CadaModeloTemSeuDialeto)
{
    const QStringList barrasP2 = {
        QStringLiteral("<ean8>"),    QStringLiteral("<ean13>"),   QStringLiteral("<std>"),
        QStringLiteral("<inter>"),   QStringLiteral("<code11>"),  QStringLiteral("<code39>"),
        QStringLiteral("<code93>"),  QStringLiteral("<code128>"), QStringLiteral("<upca>"),
        QStringLiteral("<upce>"),    QStringLiteral("<codabar>"), QStringLiteral("<msi>"),
        QStringLiteral("<code128a>"), QStringLiteral("<code128b>"), QStringLiteral("<code128c>"),
        QStringLiteral("<qrcode>"),
    };
    const QString msi = QStringLiteral("<msi>");
    const QString c128c = QStringLiteral("<code128c>");
    const QString mp = QStringLiteral("<mp>");
    // Rows give the dialect name, the condensed width and the exact unsupported list, order
    // included. For 48 columns the usual condensed width is 64, a ratio of 4 to 3; Daruma has 57
    // here because no printer has answered with a model.
    const struct {
        M modelo;
        const char* modeloStr;
        int condensadas;  // with 48 normal columns
        QStringList naoSuportadas;
    } casos[] = {
        {M::ppTexto, "Texto", 64, {}},
        {M::ppEscPosEpson, "EscPosEpson", 64, {msi}},
        {M::ppEscBematech, "EscBematech", 64, {msi, c128c, mp}},
        {M::ppEscDaruma, "EscDaruma", 57, {c128c, mp}},
        {M::ppEscVox, "EscElgin", 64, {msi, c128c, mp}},
        {M::ppEscDiebold, "EscDiebold", 64, {msi, c128c}},
        {M::ppEscEpsonP2, "EscEpsonP2", 64,
         barrasP2 + QStringList{QStringLiteral("<ad>"), QStringLiteral("<ae>"), QStringLiteral("<ce>"),
                                QStringLiteral("<in>"), QStringLiteral("</in>"), QStringLiteral("</corte_parcial>"),
                                QStringLiteral("</corte_total>"), QStringLiteral("<logo_imprimir>"),
                                QStringLiteral("</abre_gaveta>"), QStringLiteral("<abre_gaveta>"),
                                QStringLiteral("</beep>"), mp}},
        {M::ppCustomPos, "EscCustomPos", 64, QStringList{msi, QStringLiteral("</beep>")} + TagsModoPagina()},
        {M::ppEscPosStar, "EscPosStar", 64, {msi, QStringLiteral("<i>"), QStringLiteral("</i>")}},
        {M::ppEscZJiang, "EscZJiang", 64, QStringList{msi} + TagsModoPagina()},
        {M::ppEscGPrinter, "EscGPrinter", 64, {msi}},
        {M(42), "Texto", 64, {}},  // an ordinal no printer file should hold
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modeloStr);
        TVOZaPosPrinter p;
        p.SetModelo(c.modelo);
        EXPECT_EQ(p.PosPrinter().ModeloStr(), QString::fromLatin1(c.modeloStr));
        EXPECT_EQ(p.ColunasFonteCondensada(), c.condensadas);
        // No column count is set in this test, so 24 is half of the default 48.
        EXPECT_EQ(p.ColunasFonteExpandida(), 24);
        EXPECT_EQ(p.TagsNaoSuportadas(), c.naoSuportadas);

        // Every name in the list is a tag of the markup.
        QStringList registradas;
        p.RetornarTags(registradas, false);
        for (const QString& t : c.naoSuportadas)
            EXPECT_TRUE(registradas.contains(t)) << t.toStdString();
    }
}

// The initialise command goes in front of the first transmission after each activation, and only
// there; the file port starts a new file at each activation.
TEST_F(EscPos, InicializaUmaVezPorAtivacao)
{
    // The last byte of 1B 74 02 belongs to the default page, 850. The code page test below shows
    // the same command ending in 10 for 1252 and 03 for 860.
    const QByteArray epson = H("1B 32 1B 74 02");
    const QByteArray bematech = H("1D F9 20 00 1B 32 1B 74 02");
    // The Daruma row holds a whole configuration command before 1B 32: on a file port nobody
    // answers, so the configuration travels with the initialise prefix. On a port that answers it
    // is sent during Ativar, as the Daruma tests show.
    const struct {
        M modelo;
        QByteArray ini;
    } casos[] = {
        {M::ppTexto, {}},
        {M::ppEscPosEpson, epson},
        {M::ppEscDiebold, epson},
        {M::ppCustomPos, epson},
        {M::ppEscPosStar, epson},
        {M::ppEscZJiang, epson},
        {M::ppEscGPrinter, epson},
        {M::ppEscEpsonP2, H("1B 32")},
        {M::ppEscBematech, bematech},
        {M::ppEscVox, bematech},
        {M::ppEscDaruma, H("1B C6") + QByteArray(30, 'X') + '1' + QByteArray(9, 'X') + H("1B 32")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(NomeModelo(c.modelo).toStdString());
        Impressora imp(c.modelo, arquivo());
        imp.p.Ativar();
        // Opening the port does not count as initialising; the flag turns true with the first
        // transmission that carries the prefix.
        EXPECT_FALSE(imp.p.Inicializada());
        imp.p.Imprimir("a");
        EXPECT_TRUE(imp.p.Inicializada());
        imp.p.Imprimir("b");
        // The file holds both prints but one prefix, so the second Imprimir added nothing in front
        // of "b".
        EXPECT_BYTES(conteudo(), c.ini + "ab");
        imp.p.Desativar();
        EXPECT_FALSE(imp.p.Inicializada());
        imp.p.Ativar();
        imp.p.Imprimir("c");
        // The record is not cleared between activations, so it holds a, b and c. It is an ASSERT
        // because the lines below index the list.
        ASSERT_EQ(imp.enviados.size(), 3);
        EXPECT_BYTES(imp.enviados[0], c.ini + "a");
        EXPECT_BYTES(imp.enviados[1], QByteArray("b"));
        EXPECT_BYTES(imp.enviados[2], c.ini + "c");
        EXPECT_BYTES(conteudo(), c.ini + "c");
    }
}

// Changing the code page between prints: the text is converted to the new page and "</zera>" sends
// the printer the new page's command where the dialect has one.
TEST_F(EscPos, TrocaDePaginaDeCodigoComTextoAcentuado)
{
    // The same sentence in three pages. The byte C7 is Ã in page 850 but Ç in 1252, so text
    // converted to the wrong page gives different bytes and the comparison fails.
    const QByteArray em850 = QByteArray("A\x80\xC7O \x90 \xE0TIMA");
    const QByteArray em1252 = QByteArray("A\xC7\xC3O \xC9 \xD3TIMA");
    const QByteArray em860 = QByteArray("A\x80\x8EO \x90 \x9FTIMA");
    // The same bytes as Configuracao('1') further down, the form sent when no model is known.
    const QByteArray daruma = H("1B C6") + QByteArray(30, 'X') + '1' + QByteArray(9, 'X');
    const struct {
        M modelo;
        PC segunda;
        QByteArray primeira;  // the first print, pc850
        QByteArray depois;    // "</zera>" and the text in the second page
    } casos[] = {
        {M::ppEscPosEpson, PC::pc1252, H("1B 32 1B 74 02") + em850 + H("0A"), H("1B 40 1B 32 1B 74 10") + em1252},
        {M::ppEscPosEpson, PC::pc860, H("1B 32 1B 74 02") + em850 + H("0A"), H("1B 40 1B 32 1B 74 03") + em860},
        {M::ppEscBematech, PC::pc860, H("1D F9 20 00 1B 32 1B 74 02") + em850 + H("0A"),
         H("1B 40 1D F9 20 00 1B 32 1B 74 04") + em860},
        // Bematech has no command for 1252: the printer keeps its table.
        {M::ppEscBematech, PC::pc1252, H("1D F9 20 00 1B 32 1B 74 02") + em850 + H("0A"),
         H("1B 40 1D F9 20 00 1B 32") + em1252},
        {M::ppEscDaruma, PC::pc1252, daruma + H("1B 32") + em850 + H("0A"), H("1B 40") + daruma + H("1B 32") + em1252},
        {M::ppTexto, PC::pcNone, em850 + H("0D 0A"), QByteArray("ACAO E OTIMA")},
    };
    // After 1B 40 the printer gets its whole initialise sequence again, now with the new page: for
    // Epson the end changes from 1B 74 02 to 1B 74 10. The plain text model sends nothing for the
    // tag, and with pcNone the accented letters become plain ones.
    for (const auto& c : casos) {
        SCOPED_TRACE(NomeModelo(c.modelo).toStdString() + " " + std::to_string(NumeroPaginaCodigo(c.segunda)));
        Impressora imp(c.modelo, arquivo());
        imp.p.Ativar();
        imp.p.Imprimir("AÇÃO É ÓTIMA\n");
        // Assigning the page sends nothing by itself, which is why two transmissions are expected
        // below. The printer learns of the change through the tag in the next print.
        imp.p.PaginaDeCodigo = c.segunda;
        imp.p.Imprimir("</zera>AÇÃO É ÓTIMA");
        ASSERT_EQ(imp.enviados.size(), 2);
        EXPECT_BYTES(imp.enviados[0], c.primeira);
        EXPECT_BYTES(imp.enviados[1], c.depois);
    }
}

// The font state outlives a print and a change of model; "</zera>" and "</reset>" clear the seven
// styles but keep the choice of font B.
TEST_F(EscPos, EstadoDaFonteEntreImpressoes)
{
    Impressora imp(M::ppEscPosEpson, arquivo());
    imp.p.Ativar();
    imp.p.Inicializar();
    // Drops the prefix sent by Inicializar, so index 1 below is the second print.
    imp.enviados.clear();
    imp.p.Imprimir("<n>");
    imp.p.Imprimir("<e>");
    ASSERT_EQ(imp.enviados.size(), 2);
    // The second print repeats the style of the first: 08 for bold and 20 for expanded combine to
    // 28. Sending 20 alone would have switched bold off.
    EXPECT_BYTES(imp.enviados[1], H("1B 21 28"));
    EXPECT_EQ(imp.p.FonteStatus, (TVOZaPosFonte{F::ftNormal, F::ftNegrito, F::ftExpandido}));

    imp.p.SetModelo(M::ppCustomPos);
    // Changing the model closes the port, so the printer has to be activated again and its prefix
    // goes out once more.
    EXPECT_FALSE(imp.p.Ativo());
    imp.p.Ativar();
    imp.p.Imprimir("<i>");
    // Bold and expanded survive the change of model and <i> adds 40, so 28 becomes 68.
    EXPECT_BYTES(imp.enviados.last(), H("1B 32 1B 74 02 1B 21 68"));
    // Expanded is still on, so the current width is half of the 48 normal columns.
    EXPECT_EQ(imp.p.Colunas(), 24);

    // The tag also clears bold, expanded and italic left by the earlier prints, not just the
    // underline set on this line.
    imp.p.Imprimir("</fb><s></zera>");
    EXPECT_EQ(imp.p.FonteStatus, (TVOZaPosFonte{F::ftNormal, F::ftFonteB}));
    imp.p.Imprimir("<c><in></reset>");
    EXPECT_EQ(imp.p.FonteStatus, (TVOZaPosFonte{F::ftNormal, F::ftFonteB}));
    imp.p.Imprimir("<a></fn>");
    EXPECT_EQ(imp.p.FonteStatus, (TVOZaPosFonte{F::ftNormal, F::ftFonteB}));
    // Double height sends 10 and </fn> returns to 00. On this model the byte is 00 even though the
    // status still holds font B.
    EXPECT_BYTES(imp.enviados.last(), H("1B 21 10 1B 21 00"));
}

// --- barcode content -------------------------------------------------------------------------------

namespace {

// Shows what the barcode and QR operations are handed.
class TDialetoRegistro : public TVOZaPosPrinterClass {
public:
    using TVOZaPosPrinterClass::TVOZaPosPrinterClass;
    // Echoes both arguments in brackets, so an expected value shows the tag as well as the cleaned
    // code. The tag arrives in lower case even when the markup is written as <EAN13>.
    QByteArray ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo) override
    {
        return "[" + ATag + ACodigo + "]";
    }
    // This operation is given no tag, so the text "qr:" marks that it was the one called.
    QByteArray ComandoQrCode(const QByteArray& ACodigo) override { return "[qr:" + ACodigo + "]"; }
};

// A printer that swaps in the recording dialect through the factory method, while parsing and
// filtering of the markup stay those of the real printer.
class TImpressoraRegistro : public TVOZaPosPrinter {
public:
    // By the time this body runs the object is already a TImpressoraRegistro, so a virtual call to
    // CriarDialeto made from here reaches the override. From the base constructor it would not.
    TImpressoraRegistro() { SetModelo(TVOZaPosPrinterModelo::ppEscPosEpson); }

protected:
    // The requested model is ignored, so SetModelo cannot bring a real dialect back. The caller
    // owns the result, which keeps a pointer to this printer.
    std::unique_ptr<TVOZaPosPrinterClass> CriarDialeto(TVOZaPosPrinterModelo) override
    {
        return std::make_unique<TDialetoRegistro>(this);
    }
};

}  // namespace

TEST_F(EscPos, ConteudoDosCodigosDeBarras)
{
    // Characters a symbology does not accept are dropped first, then the length is fixed. EAN-8
    // keeps the first 7 digits or pads on the left, so 12a34 gives 0001234; EAN-13 uses 12 digits
    // and UPC-A 11. Interleaved needs an even count, so 123 gives 0123. In the last row the 11
    // bytes of the echo are centred in 48 columns, 18 spaces before and 19 after.
    const struct {
        const char* entrada;
        QByteArray codigo;  // what the dialect receives
    } casos[] = {
        {"<ean8>12a34</ean8>", "[<ean8>0001234]"},
        {"<ean8>123456789</ean8>", "[<ean8>1234567]"},
        {"<ean13>789-1234-5678-901</ean13>", "[<ean13>789123456789]"},
        {"<ean13></ean13>", "[<ean13>000000000000]"},
        {"<std>12-34</std>", "[<std>1234]"},
        {"<inter>123</inter>", "[<inter>0123]"},
        {"<inter>12 34</inter>", "[<inter>1234]"},
        {"<code11>1-2 3</code11>", "[<code11>123]"},
        {"<code39>ab-C d$%*+./#</code39>", "[<code39>-C $%*+./]"},
        {"<code93>Ação-1</code93>", "[<code93>Ao-1]"},  // the accents are above 127 in page 850 too
        {"<code128>Ab{1 ç</code128>", "[<code128>Ab{1 \x87]"},
        {"<upca>12345</upca>", "[<upca>00000012345]"},
        {"<upca>1234567890123</upca>", "[<upca>12345678901]"},
        {"<upce>12-3</upce>", "[<upce>123]"},
        {"<codabar>A1b2:x$Ze+</codabar>", "[<codabar>A1b2:$+]"},
        {"<msi>9a8</msi>", "[<msi>98]"},
        {"<code128a>x y</code128a>", "[<code128a>x y]"},
        {"<code128b>x y</code128b>", "[<code128b>x y]"},
        {"<code128c>12 34</code128c>", "[<code128c>1234]"},
        {"<EAN13>1</Ean13>", "[<ean13>000000000001]"},
        {"<qrcode>http://a.b/?p=1|2 Ç</qrcode>", "[qr:http://a.b/?p=1|2 \x80]"},
        {"<ce><inter>1</inter></ce>", QByteArray(18, ' ') + "[<inter>01]" + QByteArray(19, ' ')},
    };
    for (const auto& c : casos) {
        TImpressoraRegistro p;
        QByteArray saida;
        p.SetPorta(QStringLiteral("FILE:") + arquivo());
        // Each call overwrites saida, so it holds the last transmission, and setting the flag
        // reports the bytes as handled. The expected values carry no prefix because this dialect,
        // built on the bare base class, sends none.
        p.OnEnviarStringDevice = [&](const QByteArray& s, bool& tratado) {
            saida = s;
            tratado = true;
        };
        p.Ativar();
        p.Imprimir(c.entrada);
        EXPECT_BYTES(saida, c.codigo) << c.entrada;
    }

    // Codes longer than 255 characters are cut.
    TImpressoraRegistro p;
    QByteArray saida;
    p.SetPorta(QStringLiteral("FILE:") + arquivo());
    p.OnEnviarStringDevice = [&](const QByteArray& s, bool&) { saida = s; };
    p.Ativar();
    // 300 characters go in and the first 255 are expected.
    p.Imprimir(QByteArray("<code128>") + QByteArray(300, 'A') + "</code128>");
    EXPECT_BYTES(saida, "[<code128>" + QByteArray(255, 'A') + "]");
}

// --- logo key codes --------------------------------------------------------------------------------

TEST_F(EscPos, VerificarKeyCodes)
{
    const char* const faixa1 = "KeyCode1 deve estar entre 32 a 126";
    const char* const faixa2 = "KeyCode2 deve estar entre 32 a 126";
    const char* const custom = "Custom apenas aceitas KeyCode1=1, KeyCode2=0";
    const char* const zjiang = "EscZJiang apenas aceitas KeyCode1=1, KeyCode2=0";
    const char* const bematech = "Bematech apenas aceitas KeyCode1=1, KeyCode2=0";
    // The rows sit on both edges of the range, 31 and 32, 126 and 127. With 1 and 0 on Epson both
    // codes are out of range and the message names the first, so KeyCode1 is checked before
    // KeyCode2. ppEscVox answers with the Bematech text.
    const struct {
        M modelo;
        int kc1, kc2;
        const char* erro;  // empty: accepted
    } casos[] = {
        {M::ppEscPosEpson, 32, 32, ""},       {M::ppEscPosEpson, 126, 126, ""},
        {M::ppEscPosEpson, 31, 32, faixa1},   {M::ppEscPosEpson, 127, 32, faixa1},
        {M::ppEscPosEpson, 32, 31, faixa2},   {M::ppEscPosEpson, 32, 127, faixa2},
        {M::ppEscPosEpson, 1, 0, faixa1},     {M::ppEscDiebold, 31, 32, faixa1},
        {M::ppEscPosStar, 48, 49, ""},        {M::ppEscGPrinter, 32, 0, faixa2},
        {M::ppCustomPos, 1, 0, ""},           {M::ppCustomPos, 32, 32, custom},
        {M::ppCustomPos, 1, 1, custom},       {M::ppEscZJiang, 1, 0, ""},
        {M::ppEscZJiang, 48, 48, zjiang},     {M::ppEscBematech, 1, 0, ""},
        {M::ppEscBematech, 2, 0, bematech},   {M::ppEscVox, 32, 32, bematech},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(NomeModelo(c.modelo).toStdString() + " " + std::to_string(c.kc1) + "/" + std::to_string(c.kc2));
        TVOZaPosPrinter p;
        p.SetModelo(c.modelo);
        p.ConfigLogo.KeyCode1 = quint8(c.kc1);
        p.ConfigLogo.KeyCode2 = quint8(c.kc2);
        // The check is reached through two concrete dialect classes, so a cast finds the one in
        // use. The lambda keeps a plain pointer to a dialect the printer owns, so the model must
        // not change before it runs.
        std::function<void()> verificar;
        if (auto* e = dynamic_cast<TVOZaEscPosEpson*>(&p.PosPrinter()))
            verificar = [e] { e->VerificarKeyCodes(); };
        else if (auto* b = dynamic_cast<TVOZaEscBematech*>(&p.PosPrinter()))
            verificar = [b] { b->VerificarKeyCodes(); };
        // A dialect of neither family leaves the function empty. Stopping here gives a clear
        // failure in place of the exception an empty function throws when called.
        ASSERT_TRUE(verificar);
        if (!*c.erro) {
            EXPECT_NO_THROW(verificar());
            continue;
        }
        // Written as a try block because the text of the message is compared as well as the type.
        // The failure in the middle is reached when nothing was thrown.
        try {
            verificar();
            ADD_FAILURE() << "accepted";
        } catch (const EPosPrinterException& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.erro));
        }
    }
}

// --- Daruma configuration ----------------------------------------------------------------------------

namespace {

// A Daruma printer behind a hook port: answers the information requests and records what it gets.
struct DarumaFalsa {
    QByteArray modelo = "30000";
    QByteArray estado;  // reply to 1B E5
    QList<QByteArray> recebidos;
    // The reply prepared by the last request; the next read takes it and leaves it empty.
    QByteArray pendente;
    bool falhar = false;

    // Builds a state reply of 45 characters, all '0' except the three positions the tests rely on:
    // 8 for the cutter, 11 for the column code and 39 for the code page.
    static QByteArray Estado(char guilhotina, char colunas, char pagina)
    {
        QByteArray r(45, '0');
        r[8] = guilhotina;
        r[11] = colunas;
        r[39] = pagina;
        return r;
    }

    // Both hooks refer to this object, so it has to stay in place while the device is in use.
    // Connect it before Ativar, which already asks its questions there.
    void ligar(TVOZaDevice& d)
    {
        // A request is recognised when the transmission equals it exactly. Anything else, such as
        // a configuration or a print, clears the pending reply so that a later read cannot pick up
        // an old answer.
        d.HookEnviaString = [this](const QByteArray& b) {
            recebidos.append(b);
            if (b == H("1B C7"))
                pendente = "_1.50\r";
            else if (b == H("1B C3"))
                pendente = "_" + modelo + "\r";
            else if (b == H("1B E5"))
                pendente = estado + "\r";
            else
                pendente.clear();
        };
        // The two numbers of the read call are ignored. A second read without a new request
        // returns empty bytes.
        d.HookLeString = [this](int, int, QByteArray& r) {
            if (falhar)
                throw std::runtime_error("sem resposta");
            r = pendente;
            pendente.clear();
        };
    }
};

// The configuration command is 42 bytes long: two of command, 30 fillers, the condensed-width
// parameter and 9 more fillers.
QByteArray Configuracao(char c)
{
    return H("1B C6") + QByteArray(30, 'X') + c + QByteArray(9, 'X');
}

}  // namespace

// On a port that answers, each activation asks the printer for its model and columns and configures
// the condensed width; the first print then carries the initialise command without the configuration.
TEST(EscPosDaruma, ConfiguraPeloModeloDaImpressora)
{
    // The model is compared as a number: 20000 still gives the narrow width with '1', while 20001
    // gives the wide one with '0'. An empty or non-numeric model counts as narrow. Column codes
    // '0', '1' and '2' mean 48, 52 and 34 columns, and the condensed width follows: 52 at 64/48 is
    // 69.3, listed as 69.
    const struct {
        QByteArray modelo;
        char colunas;     // column code of the state reply
        int normal;       // ColunasFonteNormal afterwards
        int condensadas;  // condensed columns afterwards
        char parametro;   // of the configuration command
    } casos[] = {
        {"30000", '0', 48, 64, '0'}, {"2000", '0', 48, 57, '1'},  {"20000", '0', 48, 57, '1'},
        {"20001", '0', 48, 64, '0'}, {"2000", '2', 34, 40, '1'},  {"30000", '1', 52, 69, '0'},
        {"", '0', 48, 57, '1'},      {"MP", '0', 48, 57, '1'},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo.toStdString() + " " + c.colunas);
        TVOZaPosPrinter p;
        DarumaFalsa daruma;
        daruma.modelo = c.modelo;
        daruma.estado = DarumaFalsa::Estado('1', c.colunas, '2');
        p.SetModelo(M::ppEscDaruma);
        p.SetPorta(QStringLiteral("DLL"));
        daruma.ligar(*p.Device());
        // No row expects 40 normal columns, so the check below proves that Ativar replaced the
        // value with the printer's answer.
        p.ColunasFonteNormal = 40;
        p.Ativar();
        // Three questions and the configuration, in this order, because the parameter depends on
        // the model that was read. It is an ASSERT since the entries are indexed next.
        ASSERT_EQ(daruma.recebidos.size(), 4);
        EXPECT_BYTES(daruma.recebidos[0], H("1B C7"));
        EXPECT_BYTES(daruma.recebidos[1], H("1B C3"));
        EXPECT_BYTES(daruma.recebidos[2], H("1B E5"));
        EXPECT_BYTES(daruma.recebidos[3], Configuracao(c.parametro));
        EXPECT_EQ(p.ColunasFonteNormal, c.normal);
        EXPECT_EQ(p.ColunasFonteCondensada(), c.condensadas);
        // Sending the configuration does not count as initialising, so 1B 32 is still owed to the
        // first print.
        EXPECT_FALSE(p.Inicializada());

        p.Imprimir("<c></linha_simples>");
        ASSERT_EQ(daruma.recebidos.size(), 5);
        // The line fills the condensed width computed from the answers, 64 dashes for model 30000
        // with code '0'. No 1B C6 command comes before 1B 32, since it went out during Ativar.
        EXPECT_BYTES(daruma.recebidos[4], H("1B 32 1B 0F") + QByteArray(c.condensadas, '-'));
    }
}

TEST(EscPosDaruma, InformacaoDaImpressora)
{
    TVOZaPosPrinter p;
    DarumaFalsa daruma;
    daruma.estado = DarumaFalsa::Estado('1', '0', '2');
    p.SetModelo(M::ppEscDaruma);
    p.SetPorta(QStringLiteral("DLL"));
    daruma.ligar(*p.Device());
    // The report strips the leading mark and the carriage return, so "_1.50" becomes 1.50. The
    // column code '0' is shown as 48, while the cutter and code page characters are copied as they
    // came.
    EXPECT_EQ(p.LerInfoImpressora(),
              QStringLiteral("Fabricante=Daruma\r\nFirmware=1.50\r\nModelo=30000\r\nGuilhotina=1\r\nColunas=48\r\n"
                             "CodPage=2\r\n"));
    // The call worked on a closed port and leaves it closed again.
    EXPECT_FALSE(p.Ativo());

    // A short state reply leaves the values it does not reach empty.
    daruma.estado = "0123456789";
    // Ten characters reach position 8, which holds '8', but not 11 or 39. The code page comes out
    // empty, while the columns still read 48.
    EXPECT_EQ(p.LerInfoImpressora(),
              QStringLiteral("Fabricante=Daruma\r\nFirmware=1.50\r\nModelo=30000\r\nGuilhotina=8\r\nColunas=48\r\n"
                             "CodPage=\r\n"));
}

// A reading error leaves Ativar with the port open and the printer active, unconfigured: the first
// print then carries the configuration.
TEST(EscPosDaruma, ErroNaLeituraSaiDoAtivar)
{
    TVOZaPosPrinter p;
    DarumaFalsa daruma;
    // Makes each read throw while writes keep working, so the first question goes out and its
    // answer fails.
    daruma.falhar = true;
    p.SetModelo(M::ppEscDaruma);
    p.SetPorta(QStringLiteral("DLL"));
    daruma.ligar(*p.Device());
    EXPECT_THROW(p.Ativar(), std::runtime_error);
    EXPECT_TRUE(p.Ativo());
    ASSERT_EQ(daruma.recebidos.size(), 1);  // the first request only

    // The fake still fails on reads, but printing just writes, so this succeeds.
    p.Imprimir("x");
    ASSERT_EQ(daruma.recebidos.size(), 2);
    // Configuration, initialise command and text leave in one transmission. The parameter is '1',
    // the same as for an unknown model, because no answer was ever read.
    EXPECT_BYTES(daruma.recebidos[1], Configuracao('1') + H("1B 32") + "x");
}
