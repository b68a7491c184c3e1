/*
 * Builds Daruma's own command bytes and adjusts the column widths to the connected model.
 * Configurar reads the information text from LerInfo, takes the columns and model from it, sends
 * the matching configuration and sets FConfigurado. Until that has succeeded, ComandoInicializa
 * puts a default configuration in front of the usual initialise bytes. LerStatus merges the
 * answers of two separate status requests into one set.
 */
#include "VOZaEscDaruma.h"

#include "VOZaDevice.h"
#include "VOZaPosPrinter.h"

#include <exception>

namespace {

QByteArray H(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// The value of "Nome=Valor" in an information text; false when the name is absent.
bool ValorInfo(const QString& AInfo, const QString& ANome, QString& AValor)
{
    // The "=" is part of the match, so a name that merely begins with ANome is not taken. The
    // first matching line wins, and AValor stays untouched when there is none.
    const QString prefixo = ANome + QLatin1Char('=');
    for (const QString& linha : AInfo.split(QStringLiteral("\r\n"))) {
        if (linha.startsWith(prefixo, Qt::CaseInsensitive)) {
            AValor = linha.mid(prefixo.size());
            return true;
        }
    }
    return false;
}

}  // namespace

TVOZaEscDaruma::TVOZaEscDaruma(TVOZaPosPrinter* AOwner) : TVOZaPosPrinterClass(AOwner)
{
    fpModeloStr = QStringLiteral("EscDaruma");
    Cmd.Beep = H("07");
    Cmd.AlinhadoCentro = H("1B 6A 01");
    Cmd.AlinhadoDireita = H("1B 6A 02");
    Cmd.AlinhadoEsquerda = H("1B 6A 00");
    Cmd.CorteParcial = H("1B 6D");
    Cmd.DesligaAlturaDupla = H("1B 77 00");
    Cmd.EspacoEntreLinhasPadrao = H("1B 32");
    Cmd.LigaAlturaDupla = H("1B 77 01");
    // Ends with 12, the same byte as DesligaCondensado, so returning to the normal font also
    // leaves condensed print.
    Cmd.FonteNormal = H("1B 21 00 12");
    Cmd.LigaCondensado = H("1B 0F");
    // The same bytes as CorteParcial: asking for a full or a partial cut sends one and the same
    // command.
    Cmd.CorteTotal = H("1B 6D");
    Cmd.EspacoEntreLinhas = H("1B 33");
    Cmd.LigaExpandido = H("1B 57 01");
    Cmd.DesligaCondensado = H("12");
    Cmd.DesligaExpandido = H("1B 57 00");
    Cmd.DesligaItalico = H("1B 34 00");
    Cmd.DesligaNegrito = H("1B 46");
    Cmd.DesligaSublinhado = H("1B 2D 00");
    Cmd.FonteA = H("14");
    Cmd.FonteB = H("1B 0F");
    Cmd.LigaItalico = H("1B 34 01");
    Cmd.LigaNegrito = H("1B 45");
    Cmd.LigaSublinhado = H("1B 2D 01");
    Cmd.PuloDeLinha = H("0A");
    Cmd.Zera = H("1B 40");
    // This ratio belongs to configuration '1', which ComandoInicializa sends by default; change
    // the two together.
    RazaoColunaFonte.Condensada = 0.8421;  // 48 normal columns give 57 condensed
    TagsNaoSuportadas = {QStringLiteral("<code128c>"), QStringLiteral("<mp>")};
}

QByteArray TVOZaEscDaruma::ComandoConfiguracao(char AParametro)
{
    // The parameter is the 31st of 40 characters, and the X filling on both sides keeps it in that
    // place.
    return H("1B C6") + QByteArray(30, 'X') + AParametro + QByteArray(9, 'X');
}

QByteArray TVOZaEscDaruma::ComandoGaveta(int)
{
    // The drawer number is ignored: every drawer gets the same command.
    return H("1B 70");
}

QByteArray TVOZaEscDaruma::ComandoInicializa()
{
    QByteArray r;
    if (!FConfigurado)
        r = ComandoConfiguracao('1');
    return r + TVOZaPosPrinterClass::ComandoInicializa();
}

void TVOZaEscDaruma::Configurar()
{
    // Cleared first, so if reading or sending below raises, ComandoInicializa goes back to sending
    // the default configuration.
    FConfigurado = false;
    TVOZaPosPrinter& p = *PosPrinter();
    TVOZaDevice& dev = *p.Device();
    // Other kinds of port return before anything is asked, leaving the columns and ratio as they
    // were and FConfigurado false.
    if (!dev.IsSerialPort() && !dev.IsTCPPort() && !dev.IsDLLPort())
        return;

    const QString info = LerInfo();
    QString valor;
    bool ok = false;
    if (ValorInfo(info, QStringLiteral("Colunas"), valor)) {
        const int colunas = valor.trimmed().toInt(&ok);
        if (ok && colunas > 0)
            p.ColunasFonteNormal = colunas;
    }
    int modelo = 0;
    if (ValorInfo(info, QStringLiteral("Modelo"), valor)) {
        // A missing or unreadable model counts as 0 and so takes the branch for the older models.
        modelo = valor.trimmed().toInt(&ok);
        if (!ok)
            modelo = 0;
    }
    // Models up to 20000 fit 57 condensed columns where 48 normal ones go, the later ones 64.
    char parametro;
    // Ratio and parameter must agree: 48 / 0.8421 is 57 columns and 48 / 0.75 is 64. Model 20000
    // gets '1', model 20001 gets '0'.
    if (modelo < 20001) {
        RazaoColunaFonte.Condensada = 0.8421;
        parametro = '1';
    } else {
        RazaoColunaFonte.Condensada = 0.75;
        parametro = '0';
    }
    dev.EnviaString(ComandoConfiguracao(parametro));
    FConfigurado = true;
}

QString TVOZaEscDaruma::LerInfo()
{
    TVOZaPosPrinter& p = *PosPrinter();
    // Replies end with CR; the first character of the firmware and model replies is not part of the value.
    auto ler = [&p](const char* cmd) { return p.TxRx(H(cmd), 0x0D, 500, true); };
    const QByteArray firmware = ler("1B C7").mid(1);
    const QByteArray modelo = ler("1B C3").mid(1);
    const QByteArray r = ler("1B E5");

    // mid gives empty text beyond the end of a short reply, so 48 stands when the position is
    // missing. Configurar then writes that 48 to ColunasFonteNormal.
    QString colunas = QStringLiteral("48");
    if (r.mid(11, 1) == "1")
        colunas = QStringLiteral("52");
    else if (r.mid(11, 1) == "2")
        colunas = QStringLiteral("34");

    auto linha = [](const char* nome, const QString& v) { return QString::fromLatin1(nome) + '=' + v + "\r\n"; };
    return linha("Fabricante", QStringLiteral("Daruma")) +
           linha("Firmware", TVOZaPosPrinter::AnsiParaTexto(firmware)) +
           linha("Modelo", TVOZaPosPrinter::AnsiParaTexto(modelo)) +
           linha("Guilhotina", TVOZaPosPrinter::AnsiParaTexto(r.mid(8, 1))) + linha("Colunas", colunas) +
           linha("CodPage", TVOZaPosPrinter::AnsiParaTexto(r.mid(39, 1)));
}

QByteArray TVOZaEscDaruma::ComandoCodBarras(const QByteArray& ATag, const QByteArray& ACodigo)
{
    static const struct {
        const char* tag;
        char tipo;
    } tipos[] = {
        {"<ean13>", 1},     {"<ean8>", 2},      {"<std>", 3},       {"<inter>", 4},  {"<code128>", 5},
        {"<code128a>", 5},  {"<code128b>", 5},  {"<code128c>", 5},  {"<code39>", 6}, {"<code93>", 7},
        {"<upca>", 8},      {"<codabar>", 9},   {"<msi>", 10},      {"<code11>", 11},
    };
    // Types start at 1, which leaves 0 to mean that the tag is not in the table; the code then
    // comes back as plain text.
    char t = 0;
    for (const auto& e : tipos)
        if (ATag == e.tag)
            t = e.tipo;
    if (t == 0)
        return ACodigo;
    const TVOZaECFConfigBarras& c = PosPrinter()->ConfigBarras;
    // Width is held to 2..5 and height to 50..200: settings of 0 give 2 and 50, and a height of
    // 255 gives 200.
    const int w = c.LarguraLinha > 5 ? 5 : (c.LarguraLinha >= 3 ? c.LarguraLinha : 2);
    const int h = c.Altura > 200 ? 200 : (c.Altura >= 51 ? c.Altura : 50);
    // The closing zero byte ends the data, as no length is sent.
    return H("1B 62") + t + char(w) + char(h) + char(c.MostrarCodigo ? 1 : 0) + ACodigo + '\0';
}

QByteArray TVOZaEscDaruma::ComandoQrCode(const QByteArray& ACodigo)
{
    TVOZaConfigQRCode& q = PosPrinter()->ConfigQRCode;
    const int n = int(ACodigo.size());
    const int largura = q.LarguraModulo();
    // The module width sent is held to 3..7, so 1 becomes 3 and 10 becomes 7.
    const char s = char(largura <= 3 ? 3 : (largura >= 7 ? 7 : largura));
    // The error level is used as an index: 0 gives a zero byte, and 1, 2 and 3 give M, Q and H. It
    // must not go beyond the literal.
    char l = "\0MQH"[q.ErrorLevel()];
    if (n > 256) {
        if (l == '\0')
            l = 'M';
        if (largura < 4)
            q.setLarguraModulo(4);
    }
    // The length also counts the width and level bytes: 300 bytes of code give 302, sent low byte
    // first as 2E 01.
    return H("1B 81") + char((n + 2) & 0xFF) + char(((n + 2) >> 8) & 0xFF) + s + l + ACodigo;
}

QByteArray TVOZaEscDaruma::ComandoLogo()
{
    // Fixed bytes: the key codes of the logo settings play no part here.
    return H("16 08 16 09");
}

void TVOZaEscDaruma::LerStatus(TVOZaPosPrinterStatus& AStatus)
{
    using S = TVOZaPosTipoStatus;
    TVOZaPosPrinter& p = *PosPrinter();
    try {
        QByteArray r = p.TxRx(H("05"), 1, 500);
        if (r.isEmpty()) {
            AStatus.Incluir(S::stErroLeitura);
            return;
        }
        quint8 b = quint8(r[0]);
        if (b & 0x01)
            AStatus.Incluir(S::stImprimindo);
        if (b & 0x08)
            AStatus.Incluir(S::stErro);
        // On line is the set bit, so a first reply of 10 adds no status while 00 adds off line.
        if (!(b & 0x10))
            AStatus.Incluir(S::stOffLine);
        if (b & 0x20)
            AStatus.Incluir(S::stSemPapel);
        if (b & 0x80)
            AStatus.Incluir(S::stTampaAberta);
        // The second request adds to what the first one found; if it gets no answer, those
        // statuses stay and the read error joins them.
        r = p.TxRx(H("1D 05"), 1, 500);
        if (r.isEmpty()) {
            AStatus.Incluir(S::stErroLeitura);
            return;
        }
        b = quint8(r[0]);
        if (b & 0x01)
            AStatus.Incluir(S::stPoucoPapel);
        if (b & 0x02)
            AStatus.Incluir(S::stSemPapel);
        if (b & 0x08)
            AStatus.Incluir(S::stOffLine);
        // Inverted like the on line bit above: here a clear 10 means the cover is open.
        if (!(b & 0x10))
            AStatus.Incluir(S::stTampaAberta);
        if (b & 0x40)
            AStatus.Incluir(S::stErro);
        if (b & 0x80)
            AStatus.Incluir(S::stGavetaAberta);
    } catch (const std::exception&) {
        AStatus.Incluir(S::stErroLeitura);
    }
}
