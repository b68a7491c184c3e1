// The FiscNET protocol: the command frame and its parameter forms, the reply and its value forms,
// one exchange, activation with the make, model and paper width, and the printer's state, counters
// and registers.
#include "VOZaECFFiscNET.h"

#include <Relogio.h>
#include <TextoAnsi.h>
#include <VOZaDevice.h>
#include <VOZaECFDono.h>

#include <QScopeGuard>

namespace fiscnet {

// Accepts both letter cases; -1 marks a character that is no hexadecimal digit, which
// TrocarEscapesHex uses to leave an escape alone.
int HexDigito(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Removes spaces only, at the end only. QByteArray::trimmed would also take leading blanks, tabs
// and line feeds.
QByteArray SemBrancosAoFim(QByteArray t)
{
    while (!t.isEmpty() && t.back() == ' ')
        t.chop(1);
    return t;
}

// "\x" and two hexadecimal digits turned into the byte they give; any other "\x" stays.
QByteArray TrocarEscapesHex(const QByteArray& t)
{
    QByteArray r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        // The length is tested before the following characters are read, so an escape cut off at
        // the end of the text is copied as it stands. The text \x41 becomes "A", and the scan then
        // resumes after its four characters.
        if (t.at(i) == '\\' && i + 3 < t.size() && t.at(i + 1) == 'x' && HexDigito(t.at(i + 2)) >= 0 &&
            HexDigito(t.at(i + 3)) >= 0) {
            r += char(HexDigito(t.at(i + 2)) * 16 + HexDigito(t.at(i + 3)));
            i += 3;
        } else {
            r += t.at(i);
        }
    }
    return r;
}

// Register errors reach callers only as exception text. EnviaComando_ECF puts the printer's error
// name into that text, and a case-sensitive search here recognises it.
bool ContemErro(const std::exception& e, const char* texto)
{
    return QByteArray(e.what()).contains(texto);
}

}  // namespace fiscnet

using namespace fiscnet;

// --- the command ------------------------------------------------------------------------------------

void TVOZaECFFiscNETComando::SetNomeComando(const QString& Value)
{
    // The number runs from 1 to 250 and then starts again at 1. It skips 0, the value a cleared
    // reply holds. Parameters and timeout are reset here, so the name has to be set before either
    // of them.
    fsCont = fsCont < 250 ? quint8(fsCont + 1) : quint8(1);
    fsNomeComando = Value.trimmed();
    fsTimeOut = 0;
    fsParams.clear();
}

QByteArray TVOZaECFFiscNETComando::Escapar(const QByteArray& Texto)
{
    QByteArray t = Texto;
    // Backslashes go first; done after the quotes, this would double the ones just placed before
    // them. A quote in the text leaves as a backslash and a quote.
    t.replace("\\", "\\\\");
    t.replace("\"", "\\\"");
    // a caller's own hexadecimal escape travels as written
    t.replace("\\\\x", "\\x");
    QByteArray r;
    r.reserve(t.size());
    for (const char c : t) {
        const quint8 b = quint8(c);
        // Control bytes and bytes from 0x80 up travel as escapes with two upper-case digits: a
        // line feed becomes \x0A and a 0xE7 becomes \xE7. A line feed at the end therefore
        // survives the removal of trailing spaces.
        if (b < 0x20 || b >= 0x80)
            r += "\\x" + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        else
            r += c;
    }
    return SemBrancosAoFim(r);
}

QByteArray TVOZaECFFiscNETComando::Numero(const plat::Decimal& Valor)
{
    // Four decimals at most, halves rounded up: 0.12345 becomes "0,1235", 1.5000 becomes "1,5" and
    // 2.0000 becomes "2".
    QString t = Valor.arredondado(4, plat::Decimal::Arredondamento::MeioParaCima).paraTexto();
    // Zeros are dropped only behind a decimal point; without this test 100 would shrink to 1.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    // A tiny negative value can round to zero and keep its sign, which would otherwise reach the
    // printer as "-0".
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t.replace(QLatin1Char('.'), QLatin1Char(',')).toLatin1();
}

void TVOZaECFFiscNETComando::AddParamString(const QString& ParamName, const QByteArray& AString)
{
    // An empty text leaves the parameter out altogether instead of sending an empty pair of
    // quotes.
    if (AString.isEmpty())
        return;
    fsParams.append(ParamName.toLatin1() + "=\"" + Escapar(AString) + '"');
}

void TVOZaECFFiscNETComando::AddParamInteger(const QString& ParamName, qint64 AInteger)
{
    fsParams.append(ParamName.toLatin1() + '=' + QByteArray::number(AInteger));
}

void TVOZaECFFiscNETComando::AddParamDouble(const QString& ParamName, const plat::Decimal& ADouble)
{
    fsParams.append(ParamName.toLatin1() + '=' + Numero(ADouble));
}

void TVOZaECFFiscNETComando::AddParamBool(const QString& ParamName, bool ABool)
{
    // Logical values are a bare t or f, without quotes.
    fsParams.append(ParamName.toLatin1() + (ABool ? "=t" : "=f"));
}

// The value stands between "#" signs. 'H' and 'T' send the time, and any other Tipo sends the
// date.
void TVOZaECFFiscNETComando::AddParamDateTime(const QString& ParamName, const QDateTime& ADateTime, char Tipo)
{
    // "/" and ":" whatever the machine's settings: the printer reads these and no others
    const QString valor = (Tipo == 'H' || Tipo == 'T') ? ADateTime.time().toString(QStringLiteral("HH:mm:ss"))
                                                         : ADateTime.date().toString(QStringLiteral("dd/MM/yyyy"));
    fsParams.append(ParamName.toLatin1() + "=#" + valor.toLatin1() + '#');
}

QByteArray TVOZaECFFiscNETComando::Comando() const
{
    // The final number is the length from the opening brace to the last parameter, without the
    // semicolon before it. Command 1, LeInteiro, with one parameter gives
    // {1;LeInteiro;NomeInteiro="COO";30}. Building the frame does not advance the number.
    QByteArray t = '{' + QByteArray::number(fsCont) + ';' + fsNomeComando.toLatin1() + ';';
    for (const QByteArray& p : fsParams)
        t += p.trimmed() + ' ';
    t = t.trimmed();
    return t + ';' + QByteArray::number(t.size()) + '}';
}

// --- the reply --------------------------------------------------------------------------------------

QByteArray TVOZaECFFiscNETResposta::Valor(const QByteArray& Nome) const
{
    // The equals sign belongs to the search, so "Valor" does not find "ValorMoeda". The first
    // match wins, and a missing name gives the same empty result as an empty value.
    const QByteArray prefixo = Nome + '=';
    for (const QByteArray& p : fsParams)
        if (p.startsWith(prefixo))
            return p.mid(prefixo.size());
    return {};
}

void TVOZaECFFiscNETResposta::SetResposta(const QByteArray& Value)
{
    // Everything is cleared before parsing, so a reply that fails halfway leaves no values of the
    // previous one. An empty text does just this clearing, which EnviaComando_ECF uses before each
    // exchange.
    fsParams.clear();
    fsCont = 0;
    fsCodRetorno = 0;
    fsTamanho = 0;
    fsResposta.clear();
    if (Value.isEmpty())
        return;
    fsResposta = Value;
    // Drops the two braces. A reply such as {7;0;ValorInteiro=12;20} then gives number 7, return
    // code 0, one parameter and length 20.
    QByteArray r = Value.mid(1, Value.size() - 2);

    // The length is cut at the last semicolon, because parameter texts may contain semicolons of
    // their own.
    const qsizetype ultimo = r.lastIndexOf(';');
    fsTamanho = r.mid(ultimo + 1).toInt();
    r = ultimo < 0 ? QByteArray() : r.left(ultimo);

    // Each call takes the next field off the front of r, so the calls must follow the order in the
    // frame; what is left afterwards is the parameter part.
    const auto cortarCampo = [&r]() {
        const qsizetype p = r.indexOf(';');
        const QByteArray campo = p < 0 ? r : r.left(p);
        r = p < 0 ? QByteArray() : r.mid(p + 1);
        return campo;
    };
    bool ok = false;
    fsCont = cortarCampo().toInt(&ok);
    if (!ok)
        throw EVOZaECFErro(QStringLiteral("Num.Identificação inválido"));
    fsCodRetorno = cortarCampo().toInt(&ok);
    if (!ok)
        throw EVOZaECFErro(QStringLiteral("Cod.Retorno inválido"));

    r = r.trimmed();
    // An escaped quote inside a text would look like its closing quote below. Written as \x22 it
    // passes the splitting and becomes a quote again in TrocarEscapesHex.
    r.replace("\\\"", "\\x22");
    while (r.contains('=')) {
        const qsizetype igual = r.indexOf('=');
        // The character after the equals sign decides where the value ends: at the matching quote
        // or "#", or at the next space for a bare value. Without an end mark the entry takes all
        // that remains.
        const char marca = igual + 1 < r.size() ? r.at(igual + 1) : ' ';
        qsizetype fim = -1;
        if (marca == '"' || marca == '#') {
            const qsizetype primeiro = r.indexOf(marca);
            fim = primeiro < 0 ? -1 : r.indexOf(marca, primeiro + 1);
        } else {
            fim = r.indexOf(' ');
        }
        QByteArray entrada = fim < 0 ? r : r.left(fim + 1);
        r = fim < 0 ? QByteArray() : r.mid(fim + 1).trimmed();
        entrada = entrada.trimmed();
        // Quotes and "#" signs are removed, so Valor returns plain contents whatever the form.
        // Escapes are decoded only after the entry has been cut out; a decoded quote, space or
        // equals sign can no longer upset the splitting.
        if (marca == '"' || marca == '#') {
            const qsizetype eq = entrada.indexOf('=');
            QByteArray valor = entrada.mid(eq + 2);
            if (!valor.isEmpty() && valor.back() == marca)
                valor.chop(1);
            entrada = entrada.left(eq + 1) + TrocarEscapesHex(valor);
        }
        fsParams.append(entrada);
    }
}

// --- the driver -------------------------------------------------------------------------------------

TVOZaECFFiscNET::TVOZaECFFiscNET(QObject* AOwner)
    : TVOZaECFClass(AOwner),
      fsFiscNETComando(std::make_unique<TVOZaECFFiscNETComando>()),
      fsFiscNETResposta(std::make_unique<TVOZaECFFiscNETResposta>())
{
    // Starting values for the link and the paper; Ativar replaces the model name and, for certain
    // models, the number of columns.
    fpDevice->SetHandShake(hsRTS_CTS);
    fpDevice->SetBaud(115200);
    fpDevice->SetParity(pEven);
    fpModeloStr = QStringLiteral("FiscNET");
    fpPaginaDeCodigo = 850;
    fpColunas = 57;
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
    // The printer's formatting codes, taken out of the readings it sends back.
    fsComandosImpressao = {QByteArray("\x1B\x45\x31"), QByteArray("\x1B\x45\x30"), QByteArray("\x1B\x45"),
                           QByteArray("\x1B\x46"),     QByteArray("\x1B\x21\x28"), QByteArray("\x1B\x21\x01"),
                           QByteArray("\x1B\x21\x02"), QByteArray("\x1B\x57\x31"), QByteArray("\x1B\x57\x30"),
                           QByteArray("\x1E"),         QByteArray("\x0C")};
}

TVOZaECFFiscNET::~TVOZaECFFiscNET() = default;

// --- the link ---------------------------------------------------------------------------------------

void TVOZaECFFiscNET::Ativar()
{
    // Refused before the base class activates, so nothing has to be undone for a port of the wrong
    // kind.
    if (!fpDevice->IsSerialPort())
        throw EVOZaECFErro(QStringLiteral("A impressora: %1 requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)")
                               .arg(fpModeloStr));
    TVOZaECFClass::Ativar();
    // The cached answers belong to the printer read earlier. Left in place, GetNumVersao would
    // return the old version without asking, and the test of the link below would prove nothing.
    fsNumVersao.clear();
    fsNumECF.clear();
    fsNumLoja.clear();
    fsComandoVendeItem.clear();
    fsMarcaECF.clear();
    fsModeloECF.clear();
    // A negative value means not asked yet; GetArredonda reads the register on its first call.
    fsArredonda = -1;
    fsBaseTotalDiaMeioPagamento = 99;
    fsBaseTotalDiaNaoFiscal = 99;
    fpDecimaisQtd = 3;
    fpDecimaisPreco = 3;
    try {
        // The first question to the printer, which also shows that it answers. The version stays
        // cached for the firmware tests in the sensor and clock methods.
        if (GetNumVersao().isEmpty())
            throw EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + fpModeloStr);
        // Called for its side effect: it loads fsPAF with the text stored in the printer.
        GetPAF();
        const QString marca = LeRegistradorTexto(QStringLiteral("Marca"));
        fpModeloStr = QStringLiteral("FiscNET: ") + marca;
        fsMarcaECF = marca.trimmed().toLower();
        fsModeloECF = LeRegistradorTexto(QStringLiteral("Modelo"));
        fpModeloStr += QStringLiteral(" - ") + fsModeloECF;
        // A plain substring test on the list, as the makers' names come ("K" is in "ELGIN K").
        static const QString Largura48 =
            QStringLiteral("X5|3202DT|ELGIN FIT|ELGIN K|URANO/1FIT LOGGER|ZPM/1FIT LOGGER");
        // An empty model name is excluded from the list test because every string contains the
        // empty one, which would select 48 columns. A model that meets none of the tests leaves
        // fpColunas as it was.
        if (fsModeloECF == QLatin1String("TPF2001"))
            fpColunas = 40;
        else if (!fsModeloECF.isEmpty() && Largura48.contains(fsModeloECF))
            fpColunas = 48;
        else if (fsModeloECF.toLower().contains(QLatin1String("simulador")))
            fpColunas = 48;
    } catch (...) {
        // Any failure after the base activation, a lost reply included, deactivates the driver
        // again before the same exception goes on to the caller.
        Desativar();
        throw;
    }
}

void TVOZaECFFiscNET::AtribuiComandoTexto(const QByteArray& ACmd)
{
    // The text form is the name, a semicolon and then one parameter per line. Without a semicolon
    // the whole text is the name.
    const qsizetype p = ACmd.indexOf(';');
    fsFiscNETComando->SetNomeComando(QString::fromLatin1(p < 0 ? ACmd : ACmd.left(p)));
    if (p < 0)
        return;
    QByteArray resto = ACmd.mid(p + 1);
    // Both line endings are accepted. The lines are added raw, so they must already be in the
    // printer's form, with quotes and escapes in place.
    resto.replace("\r\n", "\n");
    for (const QByteArray& linha : resto.split('\n'))
        if (!linha.isEmpty())
            fsFiscNETComando->AddParamRaw(linha);
}

QByteArray TVOZaECFFiscNET::EnviaComando_ECF(const QByteArray& cmd)
{
    // The return value is empty even on success: callers read the answer from fsFiscNETResposta.
    // An empty cmd sends the command that was built beforehand with SetNomeComando and the
    // AddParam methods.
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    TVOZaECFFiscNETResposta& r = *fsFiscNETResposta;
    if (!cmd.isEmpty())
        AtribuiComandoTexto(cmd);
    // Built once, so that every attempt in the loop below sends the same number and the reply can
    // be matched to it.
    const QByteArray quadro = c.Comando();
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    r.SetResposta({});

    const int timeOutAnterior = fpDevice->TimeOut();
    // Restores the device's timeout on every way out, exceptions included.
    const auto volta = qScopeGuard([this, timeOutAnterior] { fpDevice->SetTimeOut(timeOutAnterior); });
    // A command may lengthen the wait for its reply but not shorten it below the device's setting.
    fpDevice->SetTimeOut(qMax(timeOutAnterior, c.TimeOut()));
    SetDeadlockTimeout(2000);
    SerialPurge();
    do {
        // Emptied again before each attempt, so bytes left from an earlier exchange are not read
        // as the start of this reply.
        SerialPurge();
        if (TransmitirComando(quadro))
            fpComandoEnviado = quadro;
    } while (fpComandoEnviado.isEmpty());

    LerResposta();

    QString erro;
    try {
        r.SetResposta(fpRespostaComando);
        // A reply to another command (a late one, after a lost reply) is no answer to this one.
        if (r.Cont() != c.Cont())
            throw EVOZaECFErro(QStringLiteral("Num.Identificação inválido"));
        // The cheque's CMC-7 line reaches the caller whole and the log without its digits.
        if (c.NomeComando() == QLatin1String("LeTexto") && c.Params().value(0).contains("\"CMC7Documento\"")) {
            // Only the logged text is masked: r was parsed from the full reply beforehand. Digits
            // are replaced one for one between the value's name and the last semicolon, so the
            // text keeps its length and the frame's own length field stays readable.
            const qsizetype de = fpRespostaComando.indexOf("ValorTexto=");
            const qsizetype ate = fpRespostaComando.lastIndexOf(';');
            for (qsizetype i = de; de >= 0 && i < ate; ++i)
                if (fpRespostaComando.at(i) >= '0' && fpRespostaComando.at(i) <= '9')
                    fpRespostaComando[i] = '*';
        }
        // Both the error's name and its circumstance go into the message. ContemErro depends on
        // them, as GetArredonda does with "ErroProtNomeRegistrador".
        if (r.CodRetorno() > 0)
            erro = QStringLiteral("Erro: %1 - ").arg(r.CodRetorno()) + plat::AnsiParaTexto(r.Valor("NomeErro")) +
                   QLatin1Char('\n') + plat::AnsiParaTexto(r.Valor("Circunstancia"));
    } catch (const std::exception& e) {
        // A reply that cannot be parsed or carries a foreign number joins the same error path as a
        // refusal by the printer.
        erro = QStringLiteral("Resposta do ECF inválida\r\n") + QString::fromUtf8(e.what());
    }
    if (!erro.isEmpty()) {
        erro = QStringLiteral("Erro retornado pela Impressora: ") + fpModeloStr + QStringLiteral("\r\n\r\n") + erro;
        const int codigo = r.CodRetorno();
        // These codes are left to TrataErroSemPapel. If it returns, the method ends normally,
        // although the reply holds an error and no value.
        if (codigo == 7003 || codigo == 7004 || codigo == 15011) {
            TrataErroSemPapel();
            return {};
        }
        throw EVOZaECFSemResposta(erro);
    }
    // The pause applies only after a successful command; the error paths leave before it.
    plat::Esperar(IntervaloAposComando());
    return {};
}

bool TVOZaECFFiscNET::VerificaFimLeitura(QByteArray& Retorno, QDateTime&)
{
    // A complete frame has at least three semicolons: after the number, after the return code and
    // before the length. Requiring them keeps a closing brace that arrives early from ending the
    // reading.
    return Retorno.endsWith('}') && Retorno.count(';') > 2;
}

void TVOZaECFFiscNET::Enviar()
{
    // The empty argument makes EnviaComando_ECF keep the prepared command instead of parsing a new
    // one.
    EnviaComando(QByteArray());
}

int TVOZaECFFiscNET::LeRegistradorInteiro(const QString& Nome)
{
    // The pattern of all register reads: name the command, add the register's name, send, then
    // take the value from the reply. Setting the name first also discards the parameters of the
    // command before it.
    fsFiscNETComando->SetNomeComando(QStringLiteral("LeInteiro"));
    fsFiscNETComando->AddParamString(QStringLiteral("NomeInteiro"), plat::TextoParaAnsi(Nome));
    Enviar();
    // A missing or non-numeric value gives 0; a refusal by the printer has already thrown in
    // Enviar.
    return fsFiscNETResposta->Valor("ValorInteiro").toInt();
}

plat::Decimal TVOZaECFFiscNET::LeRegistradorMoeda(const QString& Nome)
{
    fsFiscNETComando->SetNomeComando(QStringLiteral("LeMoeda"));
    fsFiscNETComando->AddParamString(QStringLiteral("NomeDadoMonetario"), plat::TextoParaAnsi(Nome));
    Enviar();
    QByteArray v = fsFiscNETResposta->Valor("ValorMoeda");
    // Thousands points must go before the comma becomes the decimal point: "1.234,56" turns into
    // "1234.56". In the reverse order the decimal point would be removed too.
    v.replace(".", "");
    v.replace(',', '.');
    bool ok = false;
    const plat::Decimal valor = plat::Decimal::deTexto(QString::fromLatin1(v.trimmed()), &ok);
    // An unreadable amount becomes zero instead of an error.
    return ok ? valor : plat::Decimal();
}

QString TVOZaECFFiscNET::LeRegistradorTexto(const QString& Nome)
{
    fsFiscNETComando->SetNomeComando(QStringLiteral("LeTexto"));
    fsFiscNETComando->AddParamString(QStringLiteral("NomeTexto"), plat::TextoParaAnsi(Nome));
    Enviar();
    // The text is returned untrimmed; callers that compare or show it trim it themselves where
    // needed.
    return plat::AnsiParaTexto(fsFiscNETResposta->Valor("ValorTexto"));
}

// --- state ------------------------------------------------------------------------------------------

TVOZaECFEstado TVOZaECFFiscNET::GetEstado()
{
    // An inactive driver answers without touching the port.
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    fpEstado = estDesconhecido;
    switch (LeRegistradorInteiro(QStringLiteral("EstadoFiscal"))) {
    case 1:
        fpEstado = estLivre;
        break;
    case 2:
        fpEstado = estVenda;
        break;
    case 4:
    case 8:
    case 16:
        fpEstado = estPagamento;
        break;
    case 32:
    case 64:
        fpEstado = estRelatorio;
        break;
    case 128:
        fpEstado = estNaoFiscal;
        break;
    default:
        break;
    }
    // While the driver is in its payment phase the printer may still report a sale, and the
    // driver's own flag then decides.
    if (fsEmPagamento && fpEstado == estVenda)
        fpEstado = estPagamento;
    // The indicators are read only when no document is open, which saves an exchange and keeps an
    // open receipt's state from being replaced. With both bits set, for example 160 = 128 + 32,
    // the blocked state wins.
    if (fpEstado == estDesconhecido || fpEstado == estLivre) {
        const int indicadores = LeRegistradorInteiro(QStringLiteral("Indicadores"));
        if (indicadores & 32)
            fpEstado = estBloqueada;
        else if (indicadores & 128)
            fpEstado = estRequerZ;
    }
    return fpEstado;
}

bool TVOZaECFFiscNET::GetArredonda()
{
    // Asked once per activation and then cached. If the read fails for another reason the field
    // stays at -1, so the next call asks again.
    if (fsArredonda < 0) {
        try {
            fsArredonda = LeRegistradorInteiro(QStringLiteral("Arredondamento"));
        } catch (const std::exception& e) {
            // a printer without the register truncates
            if (!ContemErro(e, "ErroProtNomeRegistrador"))
                throw;
            fsArredonda = 1;
        }
    }
    return fsArredonda == 0 || fsArredonda == 2;
}

bool TVOZaECFFiscNET::GetParamDescontoISSQN()
{
    try {
        // Only the exact value 15 counts as permission. A printer that does not know the register
        // is taken as not permitting it, while other errors pass on.
        return LeRegistradorInteiro(QStringLiteral("PermiteISS")) == 15;
    } catch (const std::exception& e) {
        if (!ContemErro(e, "ErroProtNomeRegistrador"))
            throw;
        return false;
    }
}

TVOZaECFTipoDocumento TVOZaECFFiscNET::GetTipoUltimoDocumento()
{
    // Several codes fall into one kind: 4 to 6, 7 and 8, and 12 to 14. A code outside the list
    // gives docNenhum rather than an error.
    switch (LeRegistradorInteiro(QStringLiteral("TipoUltimoDocEmitido"))) {
    case 1:
        return docLX;
    case 2:
        return docRZ;
    case 3:
        return docCF;
    case 4:
    case 5:
    case 6:
        return docCNF;
    case 7:
    case 8:
        return docCFCancelamento;
    case 9:
        return docCNFCancelamento;
    case 10:
        return docCupomAdicional;
    case 11:
        return docLMF;
    case 12:
    case 13:
    case 14:
        return docCCD;
    case 15:
        return docRG;
    case 16:
        return docEstornoPagto;
    case 17:
        return docEstornoCCD;
    default:
        return docNenhum;
    }
}

// --- dates and times --------------------------------------------------------------------------------

void TVOZaECFFiscNET::ErroDataHora(const QByteArray& Texto) const
{
    // Does not return, so the readers below can call it and then use their value. GetDataHora
    // searches for part of this message, so the wording must change in both places together.
    throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + fpModeloStr +
                              QStringLiteral("\r\n\r\nData/Hora inválida: ") + plat::AnsiParaTexto(Texto));
}

QDate TVOZaECFFiscNET::LerData(const QString& Registro)
{
    fsFiscNETComando->SetNomeComando(QStringLiteral("LeData"));
    fsFiscNETComando->AddParamString(QStringLiteral("NomeData"), plat::TextoParaAnsi(Registro));
    Enviar();
    const QByteArray t = fsFiscNETResposta->Valor("ValorData");
    // The pattern is strict: a date in another order or with a two-digit year is invalid and ends
    // in the exception.
    const QDate d = QDate::fromString(QString::fromLatin1(t.trimmed()), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        ErroDataHora(t);
    return d;
}

QTime TVOZaECFFiscNET::LerHora(const QString& Registro)
{
    fsFiscNETComando->SetNomeComando(QStringLiteral("LeHora"));
    fsFiscNETComando->AddParamString(QStringLiteral("NomeHora"), plat::TextoParaAnsi(Registro));
    Enviar();
    const QByteArray t = fsFiscNETResposta->Valor("ValorHora");
    // Both characters are tested as digits because toInt alone would also accept a sign or a
    // blank. Positions 0, 3 and 6 are read and the separators between them are not examined.
    const auto par = [&t](int i, bool& ok) {
        const QByteArray p = t.mid(i, 2);
        ok = p.size() == 2 && std::isdigit(quint8(p.at(0))) && std::isdigit(quint8(p.at(1)));
        return p.toInt();
    };
    bool ok1 = false, ok2 = false, ok3 = false;
    const QTime h(par(0, ok1), par(3, ok2), par(6, ok3));
    if (!ok1 || !ok2 || !ok3 || !h.isValid())
        ErroDataHora(t);
    return h;
}

QDateTime TVOZaECFFiscNET::GetDataHora()
{
    // Used for both readings of the time, so the substitute clock applies to each. A time that
    // arrived but is malformed still throws, even on that firmware.
    const auto hora = [this] {
        try {
            return LerHora(QStringLiteral("Hora"));
        } catch (const EVOZaECFErro& e) {
            // the first firmware does not always answer its clock's time: the computer's stands in
            if (fsNumVersao != QLatin1String("01.00.01") || QByteArray(e.what()).contains("Data/Hora inválida"))
                throw;
            return plat::Agora().time();
        }
    };
    const QDate data = LerData(QStringLiteral("Data"));
    QTime h = hora();
    // Read just before midnight and just after, the pair would be a day early: a day that turned
    // between the two reads is read with its own time.
    const QDate depois = LerData(QStringLiteral("Data"));
    // The usual case: the day was the same before and after the time was read, so the three belong
    // together.
    if (depois == data)
        return QDateTime(data, h);
    h = hora();
    return QDateTime(depois, h);
}

bool TVOZaECFFiscNET::Indicador(const QString& Nome, const char* Valor)
{
    fsFiscNETComando->SetNomeComando(QStringLiteral("LeIndicador"));
    fsFiscNETComando->AddParamString(QStringLiteral("NomeIndicador"), plat::TextoParaAnsi(Nome));
    Enviar();
    // Valor names the reply field to look at, since some indicators answer in a text field and
    // others in a numeric one. Anything but exactly "1", a missing field included, is false.
    return fsFiscNETResposta->Valor(Valor) == "1";
}

QDateTime TVOZaECFFiscNET::GetDataMovimento()
{
    // Whether the day is open or already closed, its opening date is the movement date; if neither
    // holds, the printer's current date serves. The time part is midnight.
    const bool aberto = Indicador(QStringLiteral("DiaAberto"), "ValorTextoIndicador");
    const bool fechado = Indicador(QStringLiteral("DiaFechado"), "ValorTextoIndicador");
    return QDateTime(LerData(aberto || fechado ? QStringLiteral("DataAbertura") : QStringLiteral("Data")), QTime(0, 0));
}

QDateTime TVOZaECFFiscNET::GetDataHoraUltimaReducaoZ()
{
    // The padded counter becomes a plain index, so "000012" reads DataReducao[12].
    const int n = fpDono->GetNumCRZ().trimmed().toInt();
    const QDate data = LerData(QStringLiteral("DataReducao[%1]").arg(n));
    try {
        return QDateTime(data, LerHora(QStringLiteral("HoraReducao[%1]").arg(n)));
    } catch (const std::exception& e) {
        // Only the time may be missing: an error carrying 11000 gives midnight on the date already
        // read. A failure to read the date itself is not caught.
        if (!ContemErro(e, "11000"))
            throw;
        return QDateTime(data, QTime(0, 0));
    }
}

// --- sensors ----------------------------------------------------------------------------------------

bool TVOZaECFFiscNET::GetGavetaAberta()
{
    return Indicador(QStringLiteral("SensorGaveta"), "ValorNumericoIndicador");
}

bool TVOZaECFFiscNET::GetPoucoPapel()
{
    // On firmware 01.00.01 a failed read counts as paper being sufficient; on any other version
    // the error goes to the caller. GetHorarioVerao follows the same rule.
    try {
        return Indicador(QStringLiteral("SensorPoucoPapel"), "ValorNumericoIndicador");
    } catch (const EVOZaECFErro&) {
        if (fsNumVersao != QLatin1String("01.00.01"))
            throw;
        return false;
    }
}

bool TVOZaECFFiscNET::GetHorarioVerao()
{
    try {
        return Indicador(QStringLiteral("HorarioVerao"), "ValorNumericoIndicador");
    } catch (const EVOZaECFErro&) {
        if (fsNumVersao != QLatin1String("01.00.01"))
            throw;
        return false;
    }
}

bool TVOZaECFFiscNET::GetChequePronto()
{
    return Indicador(QStringLiteral("SensorCheque"), "ValorNumericoIndicador");
}

void TVOZaECFFiscNET::IdentificaPAF(const QString& NomeVersao, const QString& MD5)
{
    // The hash takes the first line and the name the second; trimming removes the line break when
    // one of them is empty. The line feed travels as \x0A through AddParamString. The field is set
    // before sending, so it holds the new text even if the command fails.
    fsPAF = (MD5 + QLatin1Char('\n') + NomeVersao).trimmed();
    fsFiscNETComando->SetNomeComando(QStringLiteral("EscreveTexto"));
    fsFiscNETComando->AddParamString(QStringLiteral("NomeTexto"), "TextoLivre");
    fsFiscNETComando->AddParamString(QStringLiteral("ValorTexto"), plat::TextoParaAnsi(fsPAF));
    Enviar();
}

// --- counters ---------------------------------------------------------------------------------------

QString TVOZaECFFiscNET::Contador(const QString& Registro, int Digitos)
{
    // Padding fills but does not cut: 12 with six digits is "000012", and a longer number stays
    // whole. A value that cannot be read shows as all zeros.
    return QString::number(LeRegistradorInteiro(Registro)).rightJustified(Digitos, QLatin1Char('0'));
}

QString TVOZaECFFiscNET::GetNumCupom()
{
    return Contador(QStringLiteral("COO"), 6);
}
QString TVOZaECFFiscNET::GetNumCCF()
{
    return Contador(QStringLiteral("CCF"), 6);
}
QString TVOZaECFFiscNET::GetNumReducoesZRestantes()
{
    return Contador(QStringLiteral("CRZRestantes"), 6);
}
QString TVOZaECFFiscNET::GetNumCRO()
{
    return Contador(QStringLiteral("CRO"), 6);
}
QString TVOZaECFFiscNET::GetNumGRG()
{
    return Contador(QStringLiteral("GRG"), 6);
}
QString TVOZaECFFiscNET::GetNumGNF()
{
    return Contador(QStringLiteral("GNF"), 6);
}
QString TVOZaECFFiscNET::GetNumCDC()
{
    return Contador(QStringLiteral("CDC"), 6);
}
QString TVOZaECFFiscNET::GetNumCFC()
{
    return Contador(QStringLiteral("CFC"), 6);
}
QString TVOZaECFFiscNET::GetNumCRZ()
{
    return Contador(QStringLiteral("CRZ"), 6);
}
QString TVOZaECFFiscNET::GetNumCOOInicial()
{
    return Contador(QStringLiteral("COOInicioDia"), 6);
}
QString TVOZaECFFiscNET::GetNumLoja()
{
    // Cached after the first reading, so later calls cost no exchange; Ativar clears it.
    if (fsNumLoja.isEmpty())
        fsNumLoja = Contador(QStringLiteral("Loja"), 3);
    return fsNumLoja;
}
QString TVOZaECFFiscNET::GetNumECF()
{
    // Cached like the shop number, but padded to five digits.
    if (fsNumECF.isEmpty())
        fsNumECF = Contador(QStringLiteral("ECF"), 5);
    return fsNumECF;
}
QString TVOZaECFFiscNET::GetUsuarioAtual()
{
    return Contador(QStringLiteral("ContadorProprietarios"), 3);
}
int TVOZaECFFiscNET::GetNumUltItem()
{
    return LeRegistradorInteiro(QStringLiteral("ContadorDocUltimoItemVendido"));
}

// --- texts ------------------------------------------------------------------------------------------

QString TVOZaECFFiscNET::GetNumSerie()
{
    return LeRegistradorTexto(QStringLiteral("NumeroSerieECF")).trimmed();
}
QString TVOZaECFFiscNET::GetNumSerieMFD()
{
    return LeRegistradorTexto(QStringLiteral("NumeroSerieMFD"));
}
QString TVOZaECFFiscNET::GetNumVersao()
{
    // An empty answer is not kept as a result, so the next call asks again. Ativar relies on the
    // emptiness to detect a printer that does not respond properly.
    if (fsNumVersao.isEmpty())
        fsNumVersao = LeRegistradorTexto(QStringLiteral("VersaoSW"));
    return fsNumVersao;
}
QString TVOZaECFFiscNET::GetCNPJ()
{
    return LeRegistradorTexto(QStringLiteral("CNPJ"));
}
QString TVOZaECFFiscNET::GetIE()
{
    return LeRegistradorTexto(QStringLiteral("IE"));
}
QString TVOZaECFFiscNET::GetIM()
{
    return LeRegistradorTexto(QStringLiteral("IM"));
}
QByteArray TVOZaECFFiscNET::GetCliche()
{
    // The text was decoded on arrival and is turned back into the printer's bytes for callers that
    // expect them.
    return plat::TextoParaAnsi(LeRegistradorTexto(QStringLiteral("Cliche")));
}
QString TVOZaECFFiscNET::GetPAF()
{
    // Read afresh on each call, replacing what IdentificaPAF stored.
    fsPAF = LeRegistradorTexto(QStringLiteral("TextoLivre"));
    return fsPAF;
}
QString TVOZaECFFiscNET::GetSubModeloECF()
{
    // Comes from the activation, without an exchange; it is empty until Ativar has read the model.
    return fsModeloECF;
}

// --- money ------------------------------------------------------------------------------------------

plat::Decimal TVOZaECFFiscNET::GetTotalPago()
{
    // The amounts from here on are not cached: every call is one LeMoeda exchange, so a caller
    // that needs a value twice should keep it.
    return LeRegistradorMoeda(QStringLiteral("TotalDocValorPago"));
}
plat::Decimal TVOZaECFFiscNET::GetSubtotal()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDocLiquido"));
}
plat::Decimal TVOZaECFFiscNET::GetGrandeTotal()
{
    return LeRegistradorMoeda(QStringLiteral("GT"));
}
plat::Decimal TVOZaECFFiscNET::GetVendaBruta()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaVendaBruta"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalAcrescimos()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaAcrescimos"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalAcrescimosISSQN()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaAcrescimosISSQN"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalCancelamentos()
{
    // Register names are sent letter for letter. This one is spelled with "Icms", unlike the
    // upper-case form in the other names, so it should not be evened out.
    return LeRegistradorMoeda(QStringLiteral("TotalDiaCancelamentosIcms"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalCancelamentosISSQN()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaCancelamentosISSQN"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalDescontos()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaDescontos"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalDescontosISSQN()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaDescontosISSQN"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalTroco()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaTroco"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalSubstituicaoTributaria()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaSubstituicaoTributariaICMS"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalSubstituicaoTributariaISSQN()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaSubstituicaoTributariaISSQN"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalIsencao()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaIsencaoICMS"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalIsencaoISSQN()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaIsencaoISSQN"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalNaoTributado()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaNaoTributadoICMS"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalNaoTributadoISSQN()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaNaoTributadoISSQN"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalAcrescimosOPNF()
{
    // The three OPNF totals read registers of their own and are not part of the figures returned
    // by GetTotalAcrescimos and its neighbours.
    return LeRegistradorMoeda(QStringLiteral("TotalDiaAcrescimosNaoFiscais"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalCancelamentosOPNF()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaCancelamentosNaoFiscais"));
}
plat::Decimal TVOZaECFFiscNET::GetTotalDescontosOPNF()
{
    return LeRegistradorMoeda(QStringLiteral("TotalDiaDescontosNaoFiscais"));
}
