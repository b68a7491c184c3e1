/*
 * Drives a DataRegis fiscal printer over a serial port. A command is framed with a sequence number
 * and a checksum, the reply is gathered record by record, and its first byte decides whether data,
 * a printer condition or nothing more is taken from it. The getters cut fixed columns out of the
 * unpacked reply and turn digit runs into amounts with two decimals. Column positions and command
 * letters depend on the firmware version, so the version has to be read before the other
 * identification calls. The table loaders rebuild the base class's lists, and the programming
 * methods mostly reload them after a change.
 */
#include "VOZaECFDataRegis.h"
#include "VOZaECFDataRegisCampos.h"

#include <VOZaDevice.h>
#include <VOZaECFArquivoIni.h>
#include <VOZaECFTabelas.h>

#include <PastaPrograma.h>
#include <Relogio.h>

#include <QCoreApplication>
#include <QScopeGuard>

#include <map>

namespace dataregis {
namespace {

// FE opens each frame sent and each record read, and CR closes a record, with SUB just before it
// on the last one. EOT, ACK and DADOS are the possible first bytes of a valid reply, and EOT is
// also sent back to the printer after a record.
constexpr char FE = '\xFE';
constexpr char EOT = '\x04';
constexpr char ACK = '\x06';
constexpr char DADOS = '\x08';
constexpr char SUB = '\x1A';
constexpr char CR = '\r';

// The printer's condition letters (case-sensitive: A and a are different conditions); K is none.
const std::map<char, const char*>& condicoes()
{
    // Built once, on the first call. The texts hold accented UTF-8, which is why the lookup
    // converts them with fromUtf8.
    static const std::map<char, const char*> m{
        {'A', "Memoria Fiscal Trocada"},
        {'B', "Buffer de impressão Cheia"},
        {'C', "Comando Não Executado"},
        {'D', "Desconto Acima do Permitido"},
        {'E', "EPROM Fiscal Desconectada"},
        {'F', "ERRO FISCAL"},
        {'G', "Sem CNPJ;IE/CCM"},
        {'H', "Quantidade ou´Número de Relatórios Gerenciais Inválido"},
        {'I', "COMANDO INVÁLIDO"},
        {'J', "Venda Sujeita ao ICMS sem Inscrição Estadual programada"},
        {'M', "Memória Fiscal sem Logotipo"},
        {'N', "ESTADO INVÁLIDO"},
        {'P', "FIM DE PAPEL"},
        {'R', "Redução Z Obrigatória"},
        {'S', "Venda Sujeita ao ISSQN sem Inscrição Municipal Programada"},
        {'T', "Indice do Tributo Inválido"},
        {'U', "Unidade de Medida Inválida"},
        {'V', "Valor Total do Item Acima do Permitido"},
        {'W', "Falta Senha para Permitir Gravação da Senha do Primeiro Usuário"},
        {'X', "Leitura X Obrigatória para abertura do Caixa"},
        {'Y', "Tentativa de Redução Z com Data/Hora anterior a última redução Gravada"},
        {'Z', "Redução Z Realizada"},
        {'a', "Sem Número de Fabricação"},
        {'b', "Item de Cancelamento não encontrado"},
        {'c', "Cancelamento Acima do Limite"},
        {'d', "Data Inválida"},
        {'e', "Versão Incorreta do Software Básico"},
        {'f', "Sem Cliche"},
        {'g', "Quantidade ou Número de Comprovante Inválido"},
        {'h', "Esgotado Número de Vias para o Vinculado"},
        {'i', "DADOS DO COMANDO INVÁLIDO"},
        {'n', "Número de Finalizadora Inválido"},
        {'p', "Falha na Impressora"},
        {'s', "Desconto em Subtotal com Venda Sujeita ao ICMS/ISSQN não Permitido"},
        {'t', "Palavra TOTAL e/ou suas variantes encontrada"},
        {'v', "Cancelamento do Cupom Totalizado em Zero"},
        {'y', "Tentativa de Ajusta Relógio com Data/Hora anterior a última redução Gravada"},
        {'z', "Esgotamento da Capacidade de Gravação de dados na MF"},
    };
    return m;
}

// The two conditions the driver finds itself.
constexpr int RespostaInvalida = -1;
constexpr int ErroNaoDetectado = -2;

// Turns a condition code into its message. An empty text means there is no condition, and
// EnviaComando_ECF takes it as success, so an entry with an empty text would hide its error.
QString textoCondicao(int codigo)
{
    // The negative codes are tested before the casts to char below, which would fold -1 into the
    // byte 0xFF.
    if (codigo == RespostaInvalida)
        return QStringLiteral("Resposta do ECF inválida");
    if (codigo == ErroNaoDetectado)
        return QStringLiteral("Não foi possivel detectar o Erro");
    if (codigo == 'K')
        return {};
    const auto it = condicoes().find(char(codigo));
    if (it != condicoes().end())
        return QString::fromUtf8(it->second);
    // A letter missing from the table still gives a text, so an unknown condition is raised as an
    // error and not passed as success.
    return QStringLiteral("Erro Código (") + QLatin1Char(char(codigo)) + QLatin1Char(')');
}

// The newer printers keep ICMS and ISS apart: both slices of "V", read in one reply.
plat::Decimal DoisTotais(const QByteArray& r, int a, int b)
{
    // The positions a and b count from 1, and each total is 14 digits wide. With a = 49 and b = 91
    // the slices are columns 49 to 62 and 91 to 104.
    return Centavos(QString::fromLatin1(r.mid(a - 1, 14))) + Centavos(QString::fromLatin1(r.mid(b - 1, 14)));
}

// Finds the total by the printer's index. A null list, an empty index (the printer has no such
// entry) or an index not in the list gives zero.
plat::Decimal TotalDoIndice(TVOZaECFAliquotas* lista, const QString& indice)
{
    if (!lista || indice.isEmpty())
        return {};
    for (int i = 0; i < lista->Count(); ++i)
        if ((*lista)[i]->Indice == indice)
            return (*lista)[i]->Total;
    return {};
}

}  // namespace

// Reads a run of digits as hundredths: "00000000001234" gives 12.34. Blanks around it are dropped,
// and text that is empty or not a number gives zero, so a short reply reads as a zero amount
// without an error.
plat::Decimal Centavos(const QString& digitos)
{
    bool ok = false;
    const qlonglong n = digitos.trimmed().toLongLong(&ok);
    return ok ? plat::Decimal::deMantissa(n, 2) : plat::Decimal();
}

// The reverse of Centavos for sending: scales by ten for each decimal place, rounds, and fills
// with zeros on the left. A value of 7.5 with casas 2 and largura 4 becomes 750 and then "0750".
QByteArray Digitos(const plat::Decimal& v, int casas, int largura)
{
    plat::Decimal escalado = v;
    for (int i = 0; i < casas; ++i)
        escalado = escalado * plat::Decimal(10);
    // rightJustified fills but does not cut: a number with more digits than largura goes out wider
    // and shifts whatever follows it in the command.
    return QByteArray::number(escalado.arredondado(0).parteInteira()).rightJustified(largura, '0');
}

}  // namespace dataregis

TVOZaECFDataRegis::TVOZaECFDataRegis(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsDTR_DSR);
    fpColunas = 40;
    fpModeloStr = QStringLiteral("DataRegis");
    fpRFDID = QStringLiteral("DT");
    fsEXEName = QCoreApplication::applicationFilePath();
}

TVOZaECFDataRegis::~TVOZaECFDataRegis() = default;

// --- the frame --------------------------------------------------------------------------------------

QByteArray TVOZaECFDataRegis::PreparaComando(const QByteArray& cmd)
{
    if (cmd.isEmpty())
        return {};
    // The first byte of cmd is the command letter, and the rest are its parameters, which the
    // frame counts separately.
    const QByteArray params = cmd.mid(1);
    // The count is one byte: a longer block would go with a wrong count and be read as other commands.
    if (params.size() > 255)
        throw EVOZaECFCMDInvalido(QStringLiteral("Parâmetros do comando excedem 255 bytes"));
    // The number runs from 1 to 250 and wraps to 1, so it does not reach 254, the value of FE. It
    // moves on only after the length check, so a refused command uses up no number.
    fsSEQ = fsSEQ >= 250 ? 1 : fsSEQ + 1;
    // The checksum covers the command, the count and the parameters, but neither FE nor the
    // sequence number. For "PS" it is 80 + 1 + 83 = 164, so the frame is FE, sequence, 50, 01, 53,
    // A4 in hexadecimal.
    int soma = quint8(cmd.at(0)) + int(params.size());
    for (const char b : params)
        soma += quint8(b);
    return QByteArray(1, dataregis::FE) + char(fsSEQ) + cmd.at(0) + char(params.size()) + params + char(soma % 256);
}

// Joins the contents of all records in a raw reply, without their framing. Bytes before the first
// FE, such as the opening DADOS and CR, are skipped, and a reply with no FE gives an empty result.
QByteArray TVOZaECFDataRegis::ExtraiRetorno(const QByteArray& Retorno)
{
    QByteArray resultado, resto = Retorno;
    while (!resto.isEmpty()) {
        const qsizetype inicio = resto.indexOf(dataregis::FE);
        if (inicio < 0)
            break;
        // Drops FE and the three bytes after it, of which the second is the command letter that
        // EnviaComando_ECF checks.
        resto.remove(0, inicio + 4);
        qsizetype q = resto.indexOf(dataregis::CR);
        if (q < 0)
            q = resto.size();
        const bool ultimo = q > 0 && resto.at(q - 1) == dataregis::SUB;
        // The byte before the end mark is not data. For "ABC", one more byte and CR, q is 4 and
        // three bytes are kept; with SUB before the CR, q is 5 and two bytes go, leaving the same
        // "ABC". qMax keeps the length from going negative on a truncated record.
        resultado += resto.left(qMax<qsizetype>(0, q - (ultimo ? 2 : 1)));
        resto.remove(0, q + 1);
    }
    return resultado;
}

// --- one command ------------------------------------------------------------------------------------

QByteArray TVOZaECFDataRegis::EnviaComando_ECF(const QByteArray& cmd)
{
    QByteArray resultado;
    fsACK = 0;
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    // A status request never asks whether to try again: it is asked while something else waits.
    const bool retentar = fsRetentar;
    // Restores the flag on every way out, including the exceptions thrown below.
    const auto volta = qScopeGuard([this, retentar] { fsRetentar = retentar; });
    if (cmd == "R")
        fsRetentar = false;

    // The frame is built before the port is touched, so parameters that are too long throw without
    // anything being sent.
    const QByteArray quadro = PreparaComando(cmd);
    SetDeadlockTimeout(2000);
    SerialPurge();
    // VerificaFimLeitura compares the reply's length with this mark. Left over from the previous
    // command, it would make a new, shorter reply look already answered.
    fsRespondido = 0;
    TransmitirComando(quadro);
    fpComandoEnviado = quadro;
    if (fpDevice && fpDevice->IsSerialPort() && !fpDevice->CTS())
        SetRTS(false);

    LerResposta();
    const QByteArray& r = fpRespostaComando;
    // K stands until the reply proves otherwise. Its text is empty, so it leads to the normal
    // return.
    int codigo = 'K';
    if (r.size() > 1) {
        fsACK = quint8(r.at(0));
        switch (r.at(0)) {
        case dataregis::EOT: break;
        case dataregis::ACK:
            // After an ACK the reply also holds the status record that VerificaFimLeitura asked
            // for. Its sixth byte is the condition letter, and K there means the command is
            // accepted after all.
            resultado = ExtraiRetorno(r);
            codigo = resultado.size() < 6 ? dataregis::ErroNaoDetectado : quint8(resultado.at(5));
            break;
        case dataregis::DADOS:
            resultado = ExtraiRetorno(r);
            // Byte 4 of a data reply repeats the command letter: DADOS, CR, FE and one more byte
            // come first. A different letter means the reply belongs to another command, and its
            // columns would be read as the wrong figures.
            if (r.size() < 5 || cmd.isEmpty() || r.at(4) != cmd.at(0))
                codigo = dataregis::RespostaInvalida;
            break;
        default:
            // Garbage, or a reply cut at its start: nothing in it tells that the command ran, and
            // passing it as done would take an item or a payment for printed.
            codigo = dataregis::RespostaInvalida;
            break;
        }
    }
    const QString texto = dataregis::textoCondicao(codigo);
    if (texto.isEmpty()) {
        // Leaves the printer time before the next command: at least 300 for V03 and 100 for the
        // others, or fsIntervaloAposComando when that is longer. While GetNumVersao is still
        // probing, the version is empty and the shorter pause applies.
        plat::Esperar(qMax(fsIntervaloAposComando, familia() == Familia::V03 ? 300 : 100));
        return resultado;
    }
    const QString mensagem = QStringLiteral("Erro retornado pela Impressora: ") + fpModeloStr + QStringLiteral("\n\n") + texto;
    // The end of paper goes to its own handler, and if that returns, the data already read is
    // handed back without an exception.
    if (codigo == 'P') {
        TrataErroSemPapel();
        return resultado;
    }
    throw EVOZaECFSemResposta(mensagem);
}

// Decides whether the reply gathered so far is complete, and answers the printer as it goes. It
// therefore has side effects: it sends bytes and moves fsRespondido, which has to be zero when a
// new exchange starts. A data reply runs as DADOS and CR, then records answered one by one with
// EOT, until one ends in SUB and CR.
bool TVOZaECFDataRegis::VerificaFimLeitura(QByteArray& Retorno, QDateTime&)
{
    // Without a closing CR the last record is still arriving, and nothing is to be answered yet.
    if (Retorno.size() < 2 || Retorno.back() != dataregis::CR)
        return false;
    // A printer busy elsewhere lets a read pass empty after a record: the record was answered when it
    // came, and a second EOT (or status request) would bring a record, or a whole reply, that the
    // next command then takes for its own.
    if (Retorno.size() <= fsRespondido)
        return false;
    fsRespondido = Retorno.size();
    if (Retorno.size() == 2) {
        switch (Retorno.at(0)) {
        case dataregis::EOT: return true;
        case dataregis::DADOS: return false;
        case dataregis::ACK: {
            // The printer has a condition to tell: its status record is read into this reply. The
            // request skips a sequence number, as the printers expect after a condition.
            fsSEQ = fsSEQ >= 250 ? 1 : fsSEQ + 1;
            // PreparaComando advances the number once more: if the command went out as 7, this
            // status request goes out as 9.
            const QByteArray status = PreparaComando("R");
            SerialPurge();
            if (fpDevice)
                fpDevice->EnviaString(status);
            return false;
        }
        default: return true;
        }
    }
    SerialSendByte(quint8(dataregis::EOT));
    // The last record gets its EOT too; only the SUB before its CR ends the reading.
    return Retorno.endsWith(QByteArray(1, dataregis::SUB) + dataregis::CR);
}

// Tells whether the printer has finished printing, by asking for its status directly and not
// through EnviaComando_ECF, so conditions and timeouts don't raise errors here. Anything short of
// a complete status gives false, meaning not finished yet.
bool TVOZaECFDataRegis::VerificaFimImpressao(QDateTime& TempoLimite)
{
    if (!EmLinha(1)) {
        plat::Esperar(100);
        return false;
    }
    fsRespondido = 0;
    try {
        const QByteArray status = PreparaComando("R");
        SerialPurge();
        if (fpDevice)
            fpDevice->EnviaString(status);
    } catch (const std::exception&) {
    }
    QByteArray buffer;
    bool completo = false;
    // Up to ten reads are added to one buffer. A read that times out leaves the buffer as it was,
    // and fsRespondido then keeps VerificaFimLeitura from answering the same record twice.
    for (int i = 0; i < 10 && !completo; ++i) {
        try {
            if (fpDevice)
                buffer += fpDevice->LeString(100, 0, QByteArray());
        } catch (const std::exception&) {
        }
        completo = VerificaFimLeitura(buffer, TempoLimite);
    }
    if (!completo)
        return false;
    const QByteArray dados = ExtraiRetorno(buffer);
    // X as the first status letter is the one GetEstado maps to estBloqueada. An empty status,
    // such as from a bare EOT reply, doesn't count as finished either.
    return !dados.isEmpty() && dados.at(0) != 'X';
}

// --- activation and the version --------------------------------------------------------------------

void TVOZaECFDataRegis::Ativar()
{
    if (fpAtivo)
        return;
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EVOZaECFErro(QStringLiteral("Esse modelo de impressora requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    fpDevice->SetHandShake(hsDTR_DSR);
    TVOZaECFClass::Ativar();
    // The getters return these cached values when they are filled, so they are cleared in case
    // another printer or another firmware is now on the port.
    fsNumVersao.clear();
    fsNumSerie.clear();
    fsNumECF.clear();
    fsACK = 0;
    try {
        // The version comes first because the position of the printer number, read below for the
        // file name, depends on it.
        if (GetNumVersao().isEmpty())
            throw EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + fpModeloStr);
        if (!fsNomeArqINI.isEmpty()) {
            fsArqINI = fsNomeArqINI;
        } else {
            // Only the letters and digits of the number the printer gives name the file: no "/" or
            // ".." of a garbled reply leads it out of the program's folder.
            QString numero;
            for (const QChar c : GetNumECF().trimmed())
                if (c.isLetterOrNumber() && c.unicode() < 128)
                    numero += c;
            // The number is filled to three characters, so printer "1" uses
            // VOZaECFDataRegis001.ini. A number with no usable character gives 000.
            fsArqINI = plat::PastaPrograma() + QStringLiteral("VOZaECFDataRegis") +
                       numero.rightJustified(3, QLatin1Char('0')) + QStringLiteral(".ini");
        }
        LeArqINI();
    } catch (...) {
        // A failure at any step after the base activation closes the device again before the error
        // goes on, so the object isn't left half active.
        Desativar();
        throw;
    }
}

// Finds the version by trying, in turn, commands that different firmwares know, and keeps the
// first answer that isn't empty. A refused probe raises an exception that is swallowed here; if
// all fail the result is empty, and Ativar takes that as a failed start.
QString TVOZaECFDataRegis::GetNumVersao()
{
    if (!fsNumVersao.isEmpty())
        return fsNumVersao;
    const bool retentar = fsRetentar;
    const auto volta = qScopeGuard([this, retentar] { fsRetentar = retentar; });
    // A refused probe is expected, so the user must not be asked whether to try again.
    fsRetentar = false;
    // inicio is the column, counted from 1, where the five characters of the version begin in each
    // reply.
    const struct {
        const char* comando;
        int inicio;
    } sondas[] = {{"PS", 1}, {"l", 39}, {"PA", 1}};
    for (const auto& s : sondas) {
        try {
            fpComandoLOG = QByteArray("GetNumVersao: ") + s.comando;
            const QString v = QString::fromLatin1(EnviaComando(s.comando).mid(s.inicio - 1, 5));
            if (!v.isEmpty()) {
                fsNumVersao = v;
                break;
            }
        } catch (const std::exception&) {
        }
    }
    return fsNumVersao;
}

// Only the last two characters of the version choose the family. An unread version falls into
// Outra, so calls made before GetNumVersao use that family's layout.
TVOZaECFDataRegis::Familia TVOZaECFDataRegis::familia() const
{
    const QString fim = fsNumVersao.right(2);
    if (fim == QLatin1String("03"))
        return Familia::V03;
    if (fim == QLatin1String("04"))
        return Familia::V04;
    if (fim == QLatin1String("05") || fim == QLatin1String("06"))
        return Familia::V0506;
    return Familia::Outra;
}

QByteArray TVOZaECFDataRegis::comandoIdentificacao() const
{
    switch (familia()) {
    case Familia::V03: return "PS";
    case Familia::V04: return "PA";
    default: return "l";
    }
}

// Columns count from 1 and both ends are included: fatia("d", 16, 21) takes six characters from
// offset 15. A short reply gives a shorter or empty text. Each call sends the command again.
QString TVOZaECFDataRegis::fatia(const QByteArray& cmd, int a, int b)
{
    return QString::fromLatin1(EnviaComando(cmd).mid(a - 1, b - a + 1));
}

plat::Decimal TVOZaECFDataRegis::valor(const QByteArray& cmd, int a, int b)
{
    return dataregis::Centavos(fatia(cmd, a, b));
}

// --- status -----------------------------------------------------------------------------------------

TVOZaECFEstado TVOZaECFDataRegis::GetEstado()
{
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    fpComandoLOG = "GetEstado";
    const QByteArray r = EnviaComando("R");
    // With no status data the last known state stands.
    if (r.isEmpty())
        return fpEstado;
    switch (r.at(0)) {
    case 'X': fpEstado = estBloqueada; break;
    case 'O': fpEstado = estRequerZ; break;
    case 'A': fpEstado = estRequerX; break;
    case 'F': fpEstado = estPagamento; break;
    // The printer reports V both during the sale and after the subtotal, so the driver's own flag
    // tells the two apart.
    case 'V': fpEstado = fsSubtotalizado ? estPagamento : estVenda; break;
    case 'R': fpEstado = estRelatorio; break;
    case 'L': fpEstado = estLivre; break;
    case 'I': fpEstado = estNaoFiscal; break;
    default: fpEstado = estDesconhecido; break;
    }
    return fpEstado;
}

bool TVOZaECFDataRegis::GetPoucoPapel()
{
    fpComandoLOG = "GetPoucoPapel";
    // The status record's second byte is N when paper is low. In the fourth byte, read by
    // GetGavetaAberta, N has the other sense: the drawer is not open.
    return EnviaComando("R").mid(1, 1) == "N";
}

bool TVOZaECFDataRegis::GetGavetaAberta()
{
    fpComandoLOG = "GetGavetaAberta";
    return EnviaComando("R").mid(3, 1) != "N";
}

// --- identification, clock and counters -------------------------------------------------------------

QDateTime TVOZaECFDataRegis::GetDataHora()
{
    fpComandoLOG = "GetDataHora";
    const QString r = QString::fromLatin1(EnviaComando("d"));
    const QString data = r.left(8);
    // dd/mm/yy whatever the machine's locale; the two-digit year is of this century.
    const QStringList partes = data.split(QLatin1Char('/'));
    QDate d;
    if (partes.size() == 3 && partes[0].size() == 2 && partes[1].size() == 2 && partes[2].size() == 2) {
        bool ok1 = false, ok2 = false, ok3 = false;
        const int dia = partes[0].toInt(&ok1), mes = partes[1].toInt(&ok2), ano = partes[2].toInt(&ok3);
        if (ok1 && ok2 && ok3)
            d = QDate(2000 + ano, mes, dia);
    }
    if (!d.isValid())
        throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + fpModeloStr +
                                  QStringLiteral("\n\nData/Hora inválida: ") + data);
    const int hora = r.mid(9, 2).toInt(), minuto = r.mid(12, 2).toInt();
    return QDateTime(d, QTime(hora >= 0 && hora < 24 ? hora : 0, minuto >= 0 && minuto < 60 ? minuto : 0));
}

QDateTime TVOZaECFDataRegis::GetDataMovimento()
{
    return GetDataHora();
}

QString TVOZaECFDataRegis::GetNumCupom()
{
    fpComandoLOG = "GetNumCupom";
    return antiga() ? fatia("d", 16, 21) : fatia("d", 15, 20);
}

// Cached after the first read that isn't empty; Ativar clears it.
QString TVOZaECFDataRegis::GetNumECF()
{
    if (fsNumECF.isEmpty()) {
        fpComandoLOG = "GetNumECF";
        fsNumECF = antiga() ? fatia(comandoIdentificacao(), 7, 9) : fatia("l", 15, 17);
    }
    return fsNumECF;
}

QString TVOZaECFDataRegis::GetNumSerie()
{
    fpComandoLOG = "GetNumSerie";
    fsNumSerie = (antiga() ? fatia(comandoIdentificacao(), 14, 19) : fatia("l", 32, 38)).trimmed();
    return fsNumSerie;
}

// The families V03 and Outra return empty without sending anything. For the others, reply "o"
// holds this counter in columns 1 to 3, the one for GetNumCRZ in 4 to 7 and the one for GetNumCCF
// in 8 to 13.
QString TVOZaECFDataRegis::GetNumCRO()
{
    if (familia() == Familia::V03 || familia() == Familia::Outra)
        return {};
    fpComandoLOG = "GetNumCRO";
    return fatia("o", 1, 3);
}

QString TVOZaECFDataRegis::GetNumCCF()
{
    if (familia() == Familia::V03 || familia() == Familia::Outra)
        return {};
    fpComandoLOG = "GetNumCCF";
    return fatia("o", 8, 13);
}

QString TVOZaECFDataRegis::GetNumCRZ()
{
    fpComandoLOG = "GetNumCRZ";
    return antiga() ? fatia("gSN", 88, 93) : fatia("o", 4, 7);
}

QString TVOZaECFDataRegis::GetNumCOOInicial()
{
    fpComandoLOG = "GetNumCOOInicial";
    return antiga() ? fatia("gSN", 94, 99) : fatia("o", 38, 43);
}

plat::Decimal TVOZaECFDataRegis::GetGrandeTotal()
{
    fpComandoLOG = "GetGrandeTotal";
    return antiga() ? valor("gSN", 118, 133) : valor("d", 21, 36);
}

plat::Decimal TVOZaECFDataRegis::GetVendaBruta()
{
    fpComandoLOG = "GetVendaBruta";
    return antiga() ? valor("gSN", 150, 163) : valor("V", 33, 48);
}

// In the old layout the totals lie side by side in "gSN", 14 columns each from 150 to 205. In the
// newer one "V" holds two totals for each figure, and DoisTotais adds them from a single reply.
plat::Decimal TVOZaECFDataRegis::GetTotalCancelamentos()
{
    fpComandoLOG = "GetTotalCancelamentos";
    return antiga() ? valor("gSN", 164, 177) : dataregis::DoisTotais(EnviaComando("V"), 49, 91);
}

plat::Decimal TVOZaECFDataRegis::GetTotalAcrescimos()
{
    fpComandoLOG = "GetTotalAcrescimos";
    return antiga() ? valor("gSN", 178, 191) : dataregis::DoisTotais(EnviaComando("V"), 63, 105);
}

plat::Decimal TVOZaECFDataRegis::GetTotalDescontos()
{
    fpComandoLOG = "GetTotalDescontos";
    return antiga() ? valor("gSN", 192, 205) : dataregis::DoisTotais(EnviaComando("V"), 77, 119);
}

QString TVOZaECFDataRegis::GetCNPJ()
{
    fpComandoLOG = "GetCNPJ";
    return antiga() ? fatia(comandoIdentificacao(), 141, 160) : fatia("l", 195, 214);
}

QString TVOZaECFDataRegis::GetIE()
{
    fpComandoLOG = "GetIE";
    return antiga() ? fatia(comandoIdentificacao(), 161, 180) : fatia("l", 214, 233);
}

bool TVOZaECFDataRegis::GetArredonda()
{
    return true;
}

// --- tables -----------------------------------------------------------------------------------------

void TVOZaECFDataRegis::CarregaAliquotas()
{
    TVOZaECFClass::CarregaAliquotas();
    // Cleared first, so that an entry the printer no longer has doesn't leave its old index
    // behind.
    fsIndFF.clear();
    fsIndII.clear();
    fsIndNN.clear();
    CarregaOuDescarta(fpAliquotas, [this] {
        const auto entrada = [this](int i, QChar letra, const QString& taxa, const QString& total) {
            auto a = std::make_unique<TVOZaECFAliquota>();
            // The index is the entry's place in the reply, counted from zero: "00", "01" and so
            // on. Skipping an entry would shift all those after it.
            a->Indice = QString::number(i).rightJustified(2, QLatin1Char('0'));
            a->Aliquota = dataregis::Centavos(taxa);
            a->Total = dataregis::Centavos(total);
            if (letra == QLatin1Char('F'))
                fsIndFF = a->Indice;
            else if (letra == QLatin1Char('I'))
                fsIndII = a->Indice;
            else if (letra == QLatin1Char('N'))
                fsIndNN = a->Indice;
            const bool naoTributada =
                letra == QLatin1Char('F') || letra == QLatin1Char('I') || letra == QLatin1Char('N');
            a->SetTipo(naoTributada ? QLatin1Char('T') : letra);
            fpAliquotas->Add(std::move(a));
        };
        if (antiga()) {
            fpComandoLOG = "CarregaAliquotas";
            const QString r = QString::fromLatin1(EnviaComando("Q"));
            // Two digits of count, then five characters an entry. "02T1800F0000" gives index "00"
            // with type T and 18.00, and index "01" as the F entry.
            const int n = r.left(2).toInt();
            for (int i = 0; i < n; ++i) {
                const QString e = r.mid(2 + 5 * i, 5);
                entrada(i, e.left(1).isEmpty() ? QChar() : e.at(0), e.mid(1, 4), QString());
            }
            return;
        }
        fpComandoLOG = "CarregaAliquotas";
        QString r = QString::fromLatin1(EnviaComando("p"));
        // The last 14 characters are not part of any entry and would otherwise be read into the
        // last one.
        r.chop(14);
        int i = 0;
        while (!r.isEmpty()) {
            int fim = 1;
            // An entry runs from its letter up to the next ASCII letter. Starting at 1 steps over
            // the entry's own letter and makes every pass consume something, so the loop ends.
            while (fim < r.size() && !(r.at(fim).unicode() < 128 && r.at(fim).isLetter()))
                ++fim;
            const QString e = r.left(fim).leftJustified(33, QLatin1Char('0'));
            r.remove(0, fim);
            // One letter, four digits of rate and 14 of total, with the rest of the 33 characters
            // unused.
            entrada(i++, e.at(0).toUpper(), e.mid(1, 4), e.mid(5, 14));
        }
    });
}

void TVOZaECFDataRegis::LerTotaisAliquota()
{
    CarregaAliquotas();
    if (!antiga())
        return;
    fpComandoLOG = "LerTotaisAliquota";
    // "GSN" is a different command from "gSN", as case counts. The rate totals start after 229
    // bytes, in blocks of 33 in the same order as the table just loaded, which is why the table is
    // reloaded first.
    QByteArray r = EnviaComando("GSN").mid(229);
    for (int i = 0; i < fpAliquotas->Count(); ++i) {
        (*fpAliquotas)[i]->Total = dataregis::Centavos(QString::fromLatin1(r.mid(5, 14)));
        r.remove(0, 33);
    }
}

void TVOZaECFDataRegis::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString&)
{
    const QByteArray taxa = dataregis::Digitos(Aliquota, 2, 4);
    fpComandoLOG = "ProgramaAliquota";
    // A rate of 18 with type T goes out as "Z01T1800". The table is then reloaded so that its
    // indexes come from the printer.
    EnviaComando("Z01" + QString(Tipo.toUpper()).toLatin1() + taxa, 20);
    CarregaAliquotas();
}

TVOZaECFAliquota* TVOZaECFDataRegis::AchaICMSAliquota(QString& AliquotaICMS)
{
    const QChar c = AliquotaICMS.isEmpty() ? QChar() : AliquotaICMS.at(0);
    if (c == QLatin1Char('F') || c == QLatin1Char('I') || c == QLatin1Char('N')) {
        // Called before the noted indexes are read, since they are filled by loading the table.
        Aliquotas();
        const QString& indice = c == QLatin1Char('F') ? fsIndFF : (c == QLatin1Char('I') ? fsIndII : fsIndNN);
        if (!indice.isEmpty()) {
            if (TVOZaECFAliquota* a = AchaICMSIndice(indice)) {
                AliquotaICMS = a->Indice;
                return a;
            }
        }
    } else if (c == QLatin1Char('S') || c == QLatin1Char('T')) {
        // S and T both become T with a two-digit index: "T1" turns into "T01" and "S05" into
        // "T05".
        AliquotaICMS = QLatin1Char('T') + AliquotaICMS.mid(1, 2).rightJustified(2, QLatin1Char('0'));
    }
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

plat::Decimal TVOZaECFDataRegis::GetTotalIsencao()
{
    LerTotaisAliquota();
    return dataregis::TotalDoIndice(fpAliquotas.get(), fsIndII);
}

plat::Decimal TVOZaECFDataRegis::GetTotalNaoTributado()
{
    LerTotaisAliquota();
    return dataregis::TotalDoIndice(fpAliquotas.get(), fsIndNN);
}

plat::Decimal TVOZaECFDataRegis::GetTotalSubstituicaoTributaria()
{
    LerTotaisAliquota();
    return dataregis::TotalDoIndice(fpAliquotas.get(), fsIndFF);
}

void TVOZaECFDataRegis::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
    CarregaOuDescarta(fpFormasPagamentos, [this] {
        fpComandoLOG = "CarregaFormasPagamento";
        if (antiga()) {
            // The line feeds lie outside the fixed columns and would shift every later slot.
            const QString r = QString::fromLatin1(EnviaComando("f")).remove(QLatin1Char('\n'));
            for (int i = 1; i <= 32; ++i) {
                const QString slot = r.mid(30 * (i - 1), 30).trimmed();
                if (slot.isEmpty())
                    continue;
                TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
                // The index follows the slot and not the count of entries: with the third slot
                // empty, the fourth still gets "03".
                f->Indice = QString::number(i - 1).rightJustified(2, QLatin1Char('0'));
                f->Descricao = slot.mid(2, 14);
                f->Total = dataregis::Centavos(slot.mid(17, 14));
                f->PermiteVinculado = true;
            }
            return;
        }
        QString r = QString::fromLatin1(EnviaComando("L")).remove(QLatin1Char('\n'));
        // Records of 29 characters: 14 of description, one that is T when a linked receipt is
        // allowed, and 14 of total.
        for (int i = 0; !r.isEmpty(); ++i) {
            TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
            f->Indice = QString::number(i).rightJustified(2, QLatin1Char('0'));
            f->Descricao = r.left(14).trimmed();
            f->PermiteVinculado = r.mid(14, 1) == QLatin1String("T");
            f->Total = dataregis::Centavos(r.mid(15, 14));
            r.remove(0, 29);
        }
    });
}

void TVOZaECFDataRegis::LerTotaisFormaPagamento()
{
    // The payment totals arrive in the same reply as the table, so reloading it is enough.
    CarregaFormasPagamento();
}

void TVOZaECFDataRegis::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString&)
{
    // The old printers' descriptions come with their blanks: those at the end do not count.
    if (AchaFPGDescricao(Descricao, true, true, false))
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento já cadastrada"));
    TVOZaECFFormasPagamento* formas = FormasPagamento();
    // Filled or cut to exactly 14 characters, as the command has fixed columns. Descricao is a
    // reference, so the caller gets the filled text back.
    Descricao = Descricao.trimmed().leftJustified(14, QLatin1Char(' '), true);
    fpComandoLOG = "ProgramaFormaPagamento";
    // The old printers get no flag for linked receipts; the newer ones take it as T or N before
    // the description.
    if (antiga())
        EnviaComando("t01" + Descricao.toLatin1() + "/");
    else
        EnviaComando("t01" + QByteArray(PermiteVinculado ? "T" : "N") + Descricao.toLatin1() + "01");
    if (formas) {
        TVOZaECFFormaPagamento* f = formas->New();
        f->Indice = QString::number(formas->Count() - 1).rightJustified(2, QLatin1Char('0'));
        f->Descricao = Descricao.trimmed();
        f->PermiteVinculado = PermiteVinculado;
    }
}

void TVOZaECFDataRegis::CarregaComprovantesNaoFiscais()
{
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    if (antiga())
        return;
    CarregaOuDescarta(fpComprovantesNaoFiscais, [this] {
        fpComandoLOG = "CarregaComprovantesNaoFiscais";
        // "q" lists the receipt names in records of 24 characters, numbered from 1. "W" lists the
        // totalizers in records of 30, numbered from 90. AchaCNFDescricao relies on that gap to
        // tell the two kinds apart.
        QString r = QString::fromLatin1(EnviaComando("q", 5));
        for (int i = 1; !r.isEmpty(); ++i) {
            TVOZaECFComprovanteNaoFiscal* c = fpComprovantesNaoFiscais->New();
            c->Descricao = r.left(20).trimmed();
            c->Indice = QString::number(i).rightJustified(2, QLatin1Char('0'));
            r.remove(0, 24);
        }
        r = QString::fromLatin1(EnviaComando("W", 5));
        for (int i = 90; !r.isEmpty(); ++i) {
            TVOZaECFComprovanteNaoFiscal* c = fpComprovantesNaoFiscais->New();
            c->Indice = QString::number(i);
            c->Descricao = r.left(12).trimmed();
            c->Total = dataregis::Centavos(r.mid(12, 14));
            r.remove(0, 30);
        }
    });
}

void TVOZaECFDataRegis::LerTotaisComprovanteNaoFiscal()
{
    CarregaComprovantesNaoFiscais();
}

void TVOZaECFDataRegis::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString&, const QString&)
{
    Descricao = Descricao.leftJustified(20, QLatin1Char(' '), true);
    fpComandoLOG = "ProgramaComprovanteNaoFiscal";
    EnviaComando("e01" + Descricao.toLatin1() + "01");
    CarregaComprovantesNaoFiscais();
}

// A search by name usually meets the receipt entry, which has no total, so this exchanges it for
// the totalizer of the same name. With "RECEBIMENTO DE CONTA" it looks for "RECEBIMENTO" among the
// indexes from 90 up. If none matches, the receipt entry itself is returned.
TVOZaECFComprovanteNaoFiscal* TVOZaECFDataRegis::AchaCNFDescricao(const QString& Descricao, bool BuscaExata,
                                                                  bool IgnorarCase)
{
    TVOZaECFComprovanteNaoFiscal* achado = TVOZaECFClass::AchaCNFDescricao(Descricao, BuscaExata, IgnorarCase);
    if (!achado || achado->Indice.toInt() >= 90)
        return achado;
    // The totalizer keeps the first 12 characters of the name.
    const QString nome = achado->Descricao.left(12).trimmed();
    const TVOZaECFComprovantesNaoFiscais* lista = ComprovantesNaoFiscais();
    for (int i = 0; lista && i < lista->Count(); ++i) {
        TVOZaECFComprovanteNaoFiscal* c = (*lista)[i];
        if (c->Indice.toInt() >= 90 && c->Descricao.compare(nome, Qt::CaseInsensitive) == 0)
            return c;
    }
    return achado;
}

void TVOZaECFDataRegis::CarregaUnidadesMedida()
{
    TVOZaECFClass::CarregaUnidadesMedida();
    if (familia() != Familia::V0506)
        return;
    CarregaOuDescarta(fpUnidadesMedida, [this] {
        fpComandoLOG = "CarregaUnidadesMedida";
        QString r = QString::fromLatin1(EnviaComando("m", 5));
        while (!r.isEmpty()) {
            TVOZaECFUnidadeMedida* u = fpUnidadesMedida->New();
            // Records of four characters, two of index and two of name. Going through a number
            // makes the index two digits with a leading zero, even if the printer sends a blank
            // there.
            u->Indice = QString::number(r.left(2).toInt()).rightJustified(2, QLatin1Char('0'));
            u->Descricao = r.mid(2, 2).trimmed();
            r.remove(0, 4);
        }
    });
}

// Only the V0506 family has this table; for others the call returns without an error and leaves
// Descricao as it was. A unit already in the table is not sent again.
void TVOZaECFDataRegis::ProgramaUnidadeMedida(QString& Descricao)
{
    if (familia() != Familia::V0506)
        return;
    Descricao = Descricao.left(2).leftJustified(2, QLatin1Char(' '));
    if (AchaUMDDescricao(Descricao))
        return;
    fpComandoLOG = "ProgramaUnidadeMedida";
    EnviaComando("s01" + Descricao.toLatin1());
    CarregaUnidadesMedida();
}
