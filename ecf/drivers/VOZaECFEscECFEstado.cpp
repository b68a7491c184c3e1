// Activation, state, the information registers and the value lists of the ESC/ECF driver, and its
// reading rules on their own (VOZaECFEscECFEstado.h): every printer access is an information register
// read by RetornaInfoECF or one command of the protocol; the rules take the register's text.
#include "VOZaECFEscECF.h"
#include "VOZaECFEscECFEstado.h"

#include <VOZaDevice.h>
#include <VOZaECFTabelas.h>
#include <VOZaInformacoes.h>

#include <PastaPrograma.h>
#include <TextoAnsi.h>

namespace escecf {

namespace {

// Field n, counted from 1. QStringList::value gives an empty string for a position outside the
// list, so a short register never throws here, and through Inteiro the missing field takes the
// caller's default. CampoObrigatorio below is the strict counterpart.
QString Campo(const QString& Texto, int n)
{
    return Texto.split(QLatin1Char('|')).value(n - 1);
}

bool EhNumero(const QString& t)
{
    bool ok = false;
    t.toLongLong(&ok);
    return ok;
}

}  // namespace

// Returns -1, 0 or 1, deciding at the first part that differs. Two numeric parts compare as
// numbers, otherwise as text: "01.00.02" against "1.0.10" finds 1 = 1, 0 = 0, 2 < 10 and gives -1.
// When the shared parts are equal the version with more parts is the greater, so "1.0" comes
// before "1.0.0".
int CompararVersao(const QString& A, const QString& B)
{
    if (A == B)
        return 0;
    const QStringList a = A.split(QLatin1Char('.'));
    const QStringList b = B.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        bool okA = false, okB = false;
        const qlonglong na = a[i].toLongLong(&okA);
        const qlonglong nb = b[i].toLongLong(&okB);
        int c = 0;
        if (okA && okB)
            c = na < nb ? -1 : (na > nb ? 1 : 0);
        else
            c = QString::compare(a[i], b[i]);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Blanks around the number are accepted. Empty text, other characters or a value outside int all
// give Padrao, so callers pick a default that cannot be mistaken for a real code, such as -1 for
// the state register.
int Inteiro(const QString& Texto, int Padrao)
{
    bool ok = false;
    const int n = Texto.trimmed().toInt(&ok);
    return ok ? n : Padrao;
}

// The register writes amounts in cents without a separator. Raising the scale by two moves the
// point without any rounding: "12345" has mantissa 12345 and scale 0, and becomes 123.45.
// Unreadable text gives a default Decimal and not an error.
plat::Decimal Centesimos(const QString& Texto)
{
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTextoBrasil(Texto.trimmed(), &ok);
    return ok ? plat::Decimal::deMantissa(v.mantissa(), v.escala() + 2) : plat::Decimal();
}

// Everything but the digits 0 to 9 is dropped and the rest is read as hundredths, so "1800" and
// "18,00%" both give 18.00. The result depends on two decimals being present in the text: "7%"
// would give 0.07.
plat::Decimal TaxaDosDigitos(const QString& Texto)
{
    QString digitos;
    for (QChar c : Texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    if (digitos.isEmpty())
        return plat::Decimal();
    return plat::Decimal::deMantissa(digitos.toLongLong(), 2);
}

// Inverse of TaxaDosDigitos: 18 becomes "1800" and 7.5 becomes "0750". The largest rate that fits
// is 99.99; 100 would need "10000", five digits, and throws.
QByteArray TaxaEmQuatroDigitos(const plat::Decimal& Aliquota)
{
    // Rounding to nine places first keeps a rate that is a hair short from losing a hundredth:
    // 18.1299999999999 times 100 is 1812.99999999999, which rounds to 1813 before the cut. A real
    // fraction is still truncated, so 18.129 gives 1812.
    const plat::Decimal centesimos = (Aliquota * plat::Decimal(100))
                                         .arredondado(9, plat::Decimal::Arredondamento::MeioParaCima)
                                         .arredondado(0, plat::Decimal::Arredondamento::Truncar);
    const QByteArray t = centesimos.paraTexto().toLatin1();
    if (centesimos.sinal() < 0 || t.size() > 4)
        throw EVOZaECFCMDInvalido(QStringLiteral("Valor excede o tamanho do campo (4 dígitos)."));
    return t.rightJustified(4, '0');
}

// Reads day, month, four-digit year, hour, minute and second from the first 14 characters. What
// follows them is ignored, which lets the daylight saving mark read by HorarioVeraoRegistro stand
// at the end of the same text. Any failure gives a null QDateTime.
QDateTime DataHoraRegistro(const QString& Texto)
{
    const QString t = Texto.trimmed();
    if (t.size() < 14)
        return {};
    // The characters are checked one by one because toInt would accept a piece such as " 5" or
    // "+5" and turn a damaged text into a plausible date.
    for (int i = 0; i < 14; ++i)
        if (!t.at(i).isDigit())
            return {};
    const QDate d(t.mid(4, 4).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
    const QTime h(t.mid(8, 2).toInt(), t.mid(10, 2).toInt(), t.mid(12, 2).toInt());
    if (!d.isValid() || !h.isValid())
        return {};
    return QDateTime(d, h);
}

// Only the last character counts, as "V" or "v". The text must therefore arrive with its end
// intact; DataHoraRegistro reads the same register from the other side.
bool HorarioVeraoRegistro(const QString& Texto)
{
    return Texto.endsWith(QLatin1Char('V'), Qt::CaseInsensitive);
}

// Takes exactly eight digits, day, month and year, and returns midnight of that day. A text of
// eight zeros passes the number test but has no month 0, so it ends as a null QDateTime.
QDateTime DataMovimentoRegistro(const QString& Campo)
{
    const QString t = Campo.trimmed();
    if (t.size() != 8 || !EhNumero(t))
        return {};
    const QDate d(t.mid(4, 4).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// Doubles the leading letter and pads the number to two digits: "T1" and "T01" both become "TT01",
// and "s3" becomes "ss03" because the case is kept. Texts that start with another letter, and
// empty ones, come back unchanged.
QString IndiceAliquotaICMS(const QString& AliquotaICMS)
{
    if (AliquotaICMS.isEmpty())
        return AliquotaICMS;
    const QChar letra = AliquotaICMS.at(0);
    const QChar maiuscula = letra.toUpper();
    if (maiuscula != QLatin1Char('T') && maiuscula != QLatin1Char('S'))
        return AliquotaICMS;
    return QString(2, letra) + AliquotaICMS.mid(1, 2).rightJustified(2, QLatin1Char('0'));
}

// Codes without a case here, 4 among them, give docNenhum. GetTipoUltimoDocumento passes 0 for an
// unreadable field, which ends there too.
TVOZaECFTipoDocumento TipoDocumentoEpson(int Codigo)
{
    switch (Codigo) {
    case 1: return docCF;
    case 2: return docRZ;
    case 3: return docLX;
    case 5: return docLMF;
    case 22: return docCupomAdicional;
    case 23: return docCFCancelamento;
    case 24: return docCNF;
    case 25: return docCNFCancelamento;
    case 26: return docEstornoPagto;
    case 27: return docCCD;
    case 28: return docEstornoCCD;
    case 29: return docRG;
    default: return docNenhum;
    }
}

// The detour through ANSI is there because the accent removal works on bytes. The Programa methods
// and the AchaDescricao overrides both pass through this function, so a name longer than 15
// characters is searched in the same shortened form in which it was sent to the printer.
QString AjustaDescricao(const QString& Descricao)
{
    return plat::AnsiParaTexto(RemoverAcentosECF(plat::TextoParaAnsi(Descricao))).left(15);
}

// The number is brought to exactly three characters, by zeros on the left or by keeping the first
// three: "1" gives "001", "0012" gives "001" and an empty number gives "000".
QString NomeArqMemoriaPadrao(const QString& NumECF)
{
    QString n = NumECF.trimmed();
    n = n.size() >= 3 ? n.left(3) : n.rightJustified(3, QLatin1Char('0'));
    return QStringLiteral("VOZaECFEscECF") + n + QStringLiteral(".txt");
}

// An explicit position wins; otherwise the new entry follows the last one, and an empty table
// starts at 1. With five entries, the last indexed "07", the result is 8; if that index were not a
// number, the count would stand in and give 6. A position that is not a number falls back to the
// same computed value.
int PosicaoNovaEntrada(const QString& UltimoIndice, int Quantidade, const QString& Posicao)
{
    int n = 1;
    if (Quantidade > 0)
        n = Inteiro(UltimoIndice, Quantidade) + 1;
    if (!Posicao.trimmed().isEmpty())
        n = Inteiro(Posicao, n);
    return n;
}

// Each group of four fields is index, type, rate and total: "01", "T", "1800", "12345" become
// Indice "T01", Aliquota 18.00 and Total 123.45. The integer division leaves out an incomplete
// last group, and an empty list gives no rates.
std::vector<AliquotaLida> AliquotasDoRegistro(const QStringList& Campos)
{
    std::vector<AliquotaLida> r;
    for (qsizetype k = 0; k < Campos.size() / 4; ++k) {
        AliquotaLida a;
        a.Sequencia = int(k);
        const QString tipo = Campos.at(4 * k + 1);
        // at(0) needs a non-empty string, so an empty type is kept as a null QChar, and the index
        // below then stays without a prefix.
        a.Tipo = tipo.isEmpty() ? QChar() : tipo.at(0);
        a.Indice = (tipo.isEmpty() ? QString() : QString(a.Tipo)) + Campos.at(4 * k);
        a.Aliquota = TaxaDosDigitos(Campos.at(4 * k + 2));
        a.Total = Centesimos(Campos.at(4 * k + 3));
        r.push_back(a);
    }
    return r;
}

// Fields come in pairs of index and total; an odd last field is ignored. The type is not sent but
// derived from the index: "FS1" contains an "S" and is of type S, "F1" is of type T.
std::vector<TotalizadorLido> TotalizadoresDoRegistro(const QStringList& Campos)
{
    std::vector<TotalizadorLido> r;
    for (qsizetype i = 0; i + 1 < Campos.size(); i += 2) {
        TotalizadorLido t;
        t.Indice = Campos.at(i);
        t.Tipo = t.Indice.contains(QLatin1Char('S')) ? QLatin1Char('S') : QLatin1Char('T');
        t.Total = Centesimos(Campos.at(i + 1));
        r.push_back(t);
    }
    return r;
}

// Register 16|5 gives a first state, which later registers may only refine in this order. Each
// extra read costs a command at the printer, so it is made only while the state reached so far
// still leaves the question open; a report or a payment in progress returns after the first read.
TVOZaECFEstado EstadoDaImpressora(Fabricante Marca, bool EmPagamento, const FonteEstado& Fonte)
{
    TVOZaECFEstado estado = estDesconhecido;
    switch (Inteiro(Fonte.Registro(QStringLiteral("16|5")), -1)) {
    case 0: estado = estLivre; break;
    case 10: estado = estVenda; break;
    case 11: case 12: case 13: case 21: case 22: case 23: estado = estPagamento; break;
    case 20: estado = estNaoFiscal; break;
    case 30: case 31: case 32: estado = estRelatorio; break;
    default: break;
    }
    // The Daruma printers flag a blocked day and a pending Z in the reply of that same register.
    if (Marca == Fabricante::Daruma && estado == estLivre) {
        // These flags belong to the last reply received, so they must be taken before another
        // Fonte.Registro call replaces it. Bit 4 is tested first: with both bits set (value 48)
        // the printer counts as blocked. Either bit ends the function without further reads.
        const quint8 flags = Fonte.FabricanteDaUltimaResposta();
        if (flags & (1u << 4))
            return estBloqueada;
        if (flags & (1u << 5))
            return estRequerZ;
    }
    // The printer can still report a sale when the driver has already begun the payment, so the
    // driver's own flag decides. It changes nothing in the other states.
    if (estado == estVenda && EmPagamento)
        estado = estPagamento;
    // An unknown state also gets this test, so a code missing from the switch can still end as
    // blocked. An unreadable register counts as 0 and leaves the state alone.
    if (estado == estDesconhecido || estado == estLivre) {
        if (Inteiro(Fonte.Registro(QStringLiteral("16|4")), 0) == 3)
            estado = estBloqueada;
    }
    if (estado == estLivre || estado == estBloqueada) {
        // The second field of register 8 tells about the Z: 2 means that one is required, whether
        // the printer looked free or blocked. A missing or unreadable field counts as 0.
        const int flagZ = Inteiro(Campo(Fonte.Registro(QStringLiteral("8")), 2), 0);
        if (flagZ == 2) {
            estado = estRequerZ;
            // On this brand bit 3 of the first field of 99|10 turns the pending Z back into a
            // blocked day: a value of 8 or 12 has the bit, 7 has not.
            if (Marca == Fabricante::Bematech
                && (Inteiro(Campo(Fonte.Registro(QStringLiteral("99|10")), 1), 0) & (1 << 3)) != 0)
                estado = estBloqueada;
        } else if (estado == estBloqueada && flagZ == 0 && Marca == Fabricante::Epson) {
            // Only an Epson with flag 0 comes here, and the twelfth field decides: "S" means a Z
            // is required, anything else or a shorter reply leaves it blocked. With flag 1 an
            // Epson takes the next branch like the other brands.
            const QStringList campos = Fonte.Registro(QStringLiteral("99|21")).split(QLatin1Char('|'));
            if (campos.size() > 11 && campos.at(11) == QLatin1String("S"))
                estado = estRequerZ;
        } else if (estado == estBloqueada && (flagZ == 0 || flagZ == 1)) {
            // For flags 0 and 1 the block found so far is lifted. Any other flag value, except the
            // 2 handled above, keeps it.
            estado = estLivre;
        }
    }
    return estado;
}

}  // namespace escecf

namespace {

using escecf::Centesimos;
using escecf::Inteiro;

QString Texto(const QByteArray& t)
{
    return QString::fromLatin1(t);
}

// Field n (1-based) of a register's text; the list's index error past its end.
QString CampoObrigatorio(const QString& Texto, int n)
{
    const QStringList campos = Texto.split(QLatin1Char('|'));
    // Splitting an empty text still yields one empty field, so asking for field 1 of an empty
    // reply returns an empty string and only higher numbers throw. The message carries the
    // position counted from 0: a missing field 5 is reported as 4.
    if (n < 1 || n > campos.size())
        throw EVOZaECFErro(QStringLiteral("Índice da lista fora dos limites (%1)").arg(n - 1));
    return campos.at(n - 1);
}

escecf::Fabricante FabricanteDe(const TVOZaECFEscECF& ecf)
{
    if (ecf.IsBematech())
        return escecf::Fabricante::Bematech;
    if (ecf.IsEpson())
        return escecf::Fabricante::Epson;
    if (ecf.IsDaruma())
        return escecf::Fabricante::Daruma;
    return escecf::Fabricante::Outro;
}

// In the registers read through here the value stands in the second field; for the counters the
// first repeats the index asked for, as GetNumCupom checks. A reply with fewer than two fields
// throws and is not returned as an empty value.
QString Campo2(TVOZaECFEscECF& ecf, const QString& Registrador)
{
    return CampoObrigatorio(Texto(ecf.RetornaInfoECF(Registrador)), 2);
}

// A reply "1|12345" gives 123.45. A missing field throws, while a field that is there but
// unreadable gives a default Decimal.
plat::Decimal Total2(TVOZaECFEscECF& ecf, const QString& Registrador)
{
    return Centesimos(Campo2(ecf, Registrador));
}

// The register's fields as the reply left them (every block's).
QStringList CamposRegistro(TVOZaECFEscECF& ecf, const QString& Registrador)
{
    // Called for its effect: it fills the shared reply, whose parameters are then copied. The copy
    // matters because the next command overwrites the reply while the caller may still be working
    // through the fields.
    ecf.RetornaInfoECF(Registrador);
    QStringList r;
    for (const QByteArray& p : ecf.EscECFResposta()->Params())
        r << QString::fromLatin1(p);
    return r;
}

// The non-taxed totalizers read again, then summed by code.
plat::Decimal TotalNaoTributado(TVOZaECFEscECF& ecf, const QString& Codigo)
{
    ecf.CarregaTotalizadoresNaoTributados();
    return ecf.SomaTotalizadorNaoTributadoIndice(Codigo);
}

}  // namespace

TVOZaECFEscECF::TVOZaECFEscECF(QObject* AOwner)
    : TVOZaECFClass(AOwner),
      fsEscECFComando(std::make_unique<TVOZaECFEscECFComando>()),
      fsEscECFResposta(std::make_unique<TVOZaECFEscECFResposta>()),
      fsEscECFProtocolo(std::make_unique<TVOZaECFEscECFProtocolo>(this))
{
    fpDevice->SetHandShake(hsDTR_DSR);
    fpModeloStr = QStringLiteral("EscECF");
    fpPaginaDeCodigo = 1252;
    fpColunas = 48;
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
    fpRespostasComando->Clear();
}

TVOZaECFEscECF::~TVOZaECFEscECF() = default;

QString TVOZaECFEscECF::AjustaDescricao(const QString& Descricao) const
{
    return escecf::AjustaDescricao(Descricao);
}


// --- activation ------------------------------------------------------------------------------------

void TVOZaECFEscECF::Ativar()
{
    // GetNumCRO, GetNumLoja and GetDataHoraSB ask the printer only while their field is empty or
    // invalid. Without this clearing, a second activation on another printer would go on answering
    // with the values of the first.
    fsNumVersao.clear();
    fsVersaoEscECF.clear();
    fsPAF.clear();
    fsNumECF.clear();
    fsNumCRO.clear();
    fsNumLoja.clear();
    fsMarcaECF.clear();
    fsModeloECF.clear();
    fsDeviceParams.clear();
    fsDataHoraSB = QDateTime();
    // The defaults are set again on each activation because the brand branches below change some
    // of them: columns go to 57 on an Epson and footer lines to 20 on a newer Bematech.
    fpMFD = true;
    fpTermica = true;
    fpColunas = 48;
    fpNumMaxLinhasRodape = 8;

    // The protocol object must match the kind of port, which may have changed since the last
    // activation. It is replaced only when the two disagree, and before its Ativar is called.
    const bool biblioteca = dynamic_cast<TVOZaECFEscECFProtocoloEpsonDLL*>(fsEscECFProtocolo.get()) != nullptr;
    if (fpDevice->IsDLLPort() && !biblioteca)
        fsEscECFProtocolo = std::make_unique<TVOZaECFEscECFProtocoloEpsonDLL>(this);
    else if (!fpDevice->IsDLLPort() && biblioteca)
        fsEscECFProtocolo = std::make_unique<TVOZaECFEscECFProtocolo>(this);

    fpAtivo = false;
    fsEscECFProtocolo->Ativar();
    try {
        // The identification register is the first one read and feeds everything after it: brand
        // and model are stored before the brand tests run, and the printer's number before the
        // memory file is named from it. An empty reply counts as a failed start.
        const QString id = Texto(RetornaInfoECF(QStringLiteral("15|0")));
        if (id.isEmpty())
            throw EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + fpModeloStr);
        fsMarcaECF = CampoObrigatorio(id, 1);
        fsModeloECF = CampoObrigatorio(id, 2);
        fsNumECF = CampoObrigatorio(id, 5);
        // Decimals are limited to 3, so a reply of "4" gives 3. Unreadable fields give 2 for
        // prices and 3 for quantities, while a missing field throws and cancels the activation.
        fpDecimaisPreco = std::min(Inteiro(CampoObrigatorio(id, 12), 2), 3);
        fpDecimaisQtd = std::min(Inteiro(CampoObrigatorio(id, 13), 3), 3);
        fsNumVersao = CampoObrigatorio(id, 14);
        fsVersaoEscECF = CampoObrigatorio(id, 20);

        fsArqMemoria = fsNomeArqMemoria.isEmpty()
                           ? plat::PastaPrograma() + escecf::NomeArqMemoriaPadrao(fsNumECF)
                           : fsNomeArqMemoria;

        if (IsBematech()) {
            // Zero is taken as not configured; any other value set by the caller is kept.
            if (MaxLinhasBuffer() == 0)
                SetMaxLinhasBuffer(5);
            // The parts compare as numbers and the limit is inclusive: "01.00.02" already gets 20
            // lines, "01.00.01" stays with 8.
            if (escecf::CompararVersao(fsNumVersao, QStringLiteral("01.00.02")) >= 0)
                fpNumMaxLinhasRodape = 20;
        } else if (IsEpson()) {
            // On a library port the library takes its text in page 852, which its transport set.
            if (!fpDevice->IsDLLPort())
                fpPaginaDeCodigo = 850;
            fpColunas = 57;
        } else if (IsDaruma()) {
            SetControlePorta(false);
        }

        CarregarArqMemoria();
    } catch (...) {
        // Whatever fails once the transport is up, from a short identification to the memory file,
        // closes the driver again before the error goes on to the caller.
        Desativar();
        throw;
    }
}

void TVOZaECFEscECF::Desativar()
{
    // The library port is closed by its transport; a failure there must not keep the driver active.
    if (dynamic_cast<TVOZaECFEscECFProtocoloEpsonDLL*>(fsEscECFProtocolo.get())) {
        try {
            fsEscECFProtocolo->Desativar();
        } catch (const std::exception& e) {
            GravaLog(QByteArray("Erro fechando a porta da biblioteca: ") + e.what());
        }
    }
    TVOZaECFClass::Desativar();
}

// Sends command 26 for one register; a name without an index gets index 0, so "8" is asked as
// "8|0". The shared command and reply objects are overwritten by each call, so a caller that
// builds its own command must do all its register reads first. The reply stays available for those
// who need its parameters or codes.
QByteArray TVOZaECFEscECF::RetornaInfoECF(const QString& Registrador)
{
    QString r = Registrador;
    if (!r.contains(QLatin1Char('|')))
        r += QStringLiteral("|0");
    // The register's number and index as two parameters: on the wire "15|0|", the register's own
    // text and the closing separator (a text parameter would send its "|" as "/").
    fsEscECFComando->SetCMD(26);
    for (const QString& parte : r.split(QLatin1Char('|')))
        fsEscECFComando->AddParamString(parte.toLatin1());
    EnviaComando(QByteArray());
    QByteArray brs = fsEscECFResposta->BRS();
    // All closing separators go, including those of empty last fields: "A|B||" returns "A|B". A
    // caller asking for field 3 of that text gets the index error, and CamposRegistro reads the
    // parameters instead of this text.
    while (brs.endsWith('|'))
        brs.chop(1);
    return brs;
}

// --- state -----------------------------------------------------------------------------------------

TVOZaECFEstado TVOZaECFEscECF::GetEstado()
{
    // While the driver is not active the answer is given without sending anything to the printer.
    fpEstado = estNaoInicializada;
    if (!fpAtivo)
        return fpEstado;
    // The rules see the printer only through these two functions. The second looks at the reply
    // that the latest call of the first left behind, which is why their order inside
    // EstadoDaImpressora matters.
    escecf::FonteEstado fonte{[this](const QString& r) { return Texto(RetornaInfoECF(r)); },
                              [this] { return fsEscECFResposta->RET().Fabricante(); }};
    fpEstado = escecf::EstadoDaImpressora(FabricanteDe(*this), fsEmPagamento, fonte);
    return fpEstado;
}

bool TVOZaECFEscECF::GetGavetaAberta()
{
    return RetornaInfoECF(QStringLiteral("16|1")) == "1";
}

bool TVOZaECFEscECF::GetPoucoPapel()
{
    // This compares bytes, not numbers: "1" and "2" are above "0" and mean little paper, while "0"
    // and an empty reply do not.
    return RetornaInfoECF(QStringLiteral("16|2")) > QByteArray("0");
}

bool TVOZaECFEscECF::GetHorarioVerao()
{
    return escecf::HorarioVeraoRegistro(Texto(RetornaInfoECF(QStringLiteral("9"))));
}

bool TVOZaECFEscECF::GetParamDescontoISSQN()
{
    return true;
}

TVOZaECFTipoDocumento TVOZaECFEscECF::GetTipoUltimoDocumento()
{
    if (!IsEpson())
        return TVOZaECFClass::GetTipoUltimoDocumento();
    return escecf::TipoDocumentoEpson(Inteiro(CampoObrigatorio(Texto(RetornaInfoECF(QStringLiteral("99|09"))), 1), 0));
}

// --- identity, counters and totals -----------------------------------------------------------------

QDateTime TVOZaECFEscECF::GetDataHora()
{
    return escecf::DataHoraRegistro(Texto(RetornaInfoECF(QStringLiteral("9"))));
}

QString TVOZaECFEscECF::GetNumCupom()
{
    QString coo;
    // The register is asked up to five times, until a reply carries the index "1" and a non-empty
    // number. After the fifth the result is empty and not an error, so callers must expect that;
    // an exception during a read is not retried.
    for (int leitura = 0; leitura < 5 && coo.isEmpty(); ++leitura) {
        RetornaInfoECF(QStringLiteral("1|1"));
        const QList<QByteArray>& campos = fsEscECFResposta->Params();
        if (campos.size() >= 2 && campos.at(0) == "1")
            coo = Texto(campos.at(1));
    }
    return coo;
}

QString TVOZaECFEscECF::GetNumCRZ() { return Campo2(*this, QStringLiteral("1|4")); }
QString TVOZaECFEscECF::GetNumGNF() { return Campo2(*this, QStringLiteral("1|2")); }
QString TVOZaECFEscECF::GetNumCDC() { return Campo2(*this, QStringLiteral("1|8")); }
QString TVOZaECFEscECF::GetNumGNFC() { return Campo2(*this, QStringLiteral("1|10")); }
QString TVOZaECFEscECF::GetNumGRG() { return Campo2(*this, QStringLiteral("1|9")); }
QString TVOZaECFEscECF::GetNumCCF() { return Campo2(*this, QStringLiteral("1|5")); }
QString TVOZaECFEscECF::GetNumCFC() { return Campo2(*this, QStringLiteral("1|11")); }
QString TVOZaECFEscECF::GetNumCFD() { return Campo2(*this, QStringLiteral("1|7")); }
QString TVOZaECFEscECF::GetNumNCN() { return Campo2(*this, QStringLiteral("1|14")); }

QString TVOZaECFEscECF::GetNumCRO()
{
    if (fsNumCRO.trimmed().isEmpty())
        fsNumCRO = Campo2(*this, QStringLiteral("1|3"));
    return fsNumCRO;
}

QString TVOZaECFEscECF::GetNumLoja()
{
    // Each brand keeps the store number in a register of its own. It is read once and kept until
    // the next activation; for a brand outside these three nothing is asked and the result stays
    // empty.
    if (fsNumLoja.trimmed().isEmpty()) {
        if (IsBematech())
            fsNumLoja = Campo2(*this, QStringLiteral("99|5"));
        else if (IsEpson())
            fsNumLoja = CampoObrigatorio(Texto(RetornaInfoECF(QStringLiteral("99|15"))), 10);
        else if (IsDaruma())
            fsNumLoja = Texto(RetornaInfoECF(QStringLiteral("200|129")));
    }
    return fsNumLoja;
}

QString TVOZaECFEscECF::GetNumECF() { return fsNumECF; }
QString TVOZaECFEscECF::GetCNPJ() { return Texto(RetornaInfoECF(QStringLiteral("15|8"))); }
QString TVOZaECFEscECF::GetIE() { return Texto(RetornaInfoECF(QStringLiteral("15|9"))); }
QString TVOZaECFEscECF::GetIM() { return Texto(RetornaInfoECF(QStringLiteral("15|10"))); }

// The three header lines are joined by CR LF. An empty line keeps its place, so the result has its
// two line breaks even when the printer holds no text.
QByteArray TVOZaECFEscECF::GetCliche()
{
    QByteArray r = RetornaInfoECF(QStringLiteral("15|15"));
    r += "\r\n" + RetornaInfoECF(QStringLiteral("15|16"));
    r += "\r\n" + RetornaInfoECF(QStringLiteral("15|17"));
    return r;
}

QString TVOZaECFEscECF::GetUsuarioAtual() { return QStringLiteral("1"); }

// There are three outcomes: nullopt for a brand whose operator is not read, an empty string when
// the read failed, and otherwise the operator the printer has. Callers must keep the first two
// apart.
std::optional<QString> TVOZaECFEscECF::OperadorDaImpressora()
{
    if (!IsBematech() && !IsEpson() && !IsDaruma())
        return std::nullopt;
    try {
        if (IsBematech())
            return CampoObrigatorio(Texto(RetornaInfoECF(QStringLiteral("99|05"))), 3);
        return Texto(RetornaInfoECF(IsEpson() ? QStringLiteral("99|17") : QStringLiteral("130")));
    } catch (const EVOZaECFErro&) {
        // Not read: the name is sent.
        return QString();
    }
}
QString TVOZaECFEscECF::GetNumSerie() { return Texto(RetornaInfoECF(QStringLiteral("15|4"))); }
QString TVOZaECFEscECF::GetNumVersao() { return fsNumVersao; }
QString TVOZaECFEscECF::GetSubModeloECF() { return fsModeloECF; }

QDateTime TVOZaECFEscECF::GetDataHoraSB()
{
    // An invalid result is not kept as an answer: the next call asks the base class again.
    if (!fsDataHoraSB.isValid())
        fsDataHoraSB = TVOZaECFClass::GetDataHoraSB();
    return fsDataHoraSB;
}

QString TVOZaECFEscECF::GetPAF() { return fsPAF; }

// Register 8 serves several readers: its first field is this date, the second the Z flag used by
// EstadoDaImpressora and the third the first COO returned by GetNumCOOInicial.
QDateTime TVOZaECFEscECF::GetDataMovimento()
{
    return escecf::DataMovimentoRegistro(CampoObrigatorio(Texto(RetornaInfoECF(QStringLiteral("8"))), 1));
}

QString TVOZaECFEscECF::GetNumCOOInicial()
{
    return CampoObrigatorio(Texto(RetornaInfoECF(QStringLiteral("8"))), 3);
}

QString TVOZaECFEscECF::GetNumReducoesZRestantes() { return Campo2(*this, QStringLiteral("1|15")); }
plat::Decimal TVOZaECFEscECF::GetGrandeTotal() { return Total2(*this, QStringLiteral("4|1")); }
plat::Decimal TVOZaECFEscECF::GetVendaBruta() { return Total2(*this, QStringLiteral("4|2")); }
plat::Decimal TVOZaECFEscECF::GetTotalCancelamentos() { return Total2(*this, QStringLiteral("4|3")); }
plat::Decimal TVOZaECFEscECF::GetTotalDescontos() { return Total2(*this, QStringLiteral("4|4")); }
plat::Decimal TVOZaECFEscECF::GetTotalAcrescimos() { return Total2(*this, QStringLiteral("4|8")); }
plat::Decimal TVOZaECFEscECF::GetTotalTroco() { return Total2(*this, QStringLiteral("7|21")); }
plat::Decimal TVOZaECFEscECF::GetTotalCancelamentosISSQN() { return Total2(*this, QStringLiteral("4|5")); }
plat::Decimal TVOZaECFEscECF::GetTotalDescontosISSQN() { return Total2(*this, QStringLiteral("4|6")); }
plat::Decimal TVOZaECFEscECF::GetTotalAcrescimosISSQN() { return Total2(*this, QStringLiteral("4|9")); }

// Each of these six getters reloads the whole table from register 6, so reading all six sends that
// command six times. The codes ending in "S" are the ISSQN ones.
plat::Decimal TVOZaECFEscECF::GetTotalSubstituicaoTributaria() { return TotalNaoTributado(*this, QStringLiteral("F")); }
plat::Decimal TVOZaECFEscECF::GetTotalIsencao() { return TotalNaoTributado(*this, QStringLiteral("I")); }
plat::Decimal TVOZaECFEscECF::GetTotalNaoTributado() { return TotalNaoTributado(*this, QStringLiteral("N")); }
plat::Decimal TVOZaECFEscECF::GetTotalSubstituicaoTributariaISSQN() { return TotalNaoTributado(*this, QStringLiteral("FS")); }
plat::Decimal TVOZaECFEscECF::GetTotalIsencaoISSQN() { return TotalNaoTributado(*this, QStringLiteral("IS")); }
plat::Decimal TVOZaECFEscECF::GetTotalNaoTributadoISSQN() { return TotalNaoTributado(*this, QStringLiteral("NS")); }

plat::Decimal TVOZaECFEscECF::GetTotalCancelamentosOPNF() { return TVOZaECFClass::GetTotalCancelamentosOPNF(); }
plat::Decimal TVOZaECFEscECF::GetTotalDescontosOPNF() { return TVOZaECFClass::GetTotalDescontosOPNF(); }
plat::Decimal TVOZaECFEscECF::GetTotalAcrescimosOPNF() { return TVOZaECFClass::GetTotalAcrescimosOPNF(); }

// Comes from the memory of earlier answers, not from the printer, and is a default Decimal when no
// "SubTotal" was stored.
plat::Decimal TVOZaECFEscECF::GetSubtotal()
{
    const TVOZaInformacao* v = fpRespostasComando->FindFieldByName(QStringLiteral("SubTotal"));
    return v ? v->AsFloat() : plat::Decimal();
}

// "TotalPago" is preferred. If it is absent or unreadable, the amount is derived from what is
// still due: a subtotal of 100 with 30 to pay gives 70.
plat::Decimal TVOZaECFEscECF::GetTotalPago()
{
    if (const TVOZaInformacao* pago = fpRespostasComando->FindFieldByName(QStringLiteral("TotalPago"))) {
        bool ok = false;
        // The parsed values are discarded; both attempts, with plain and then Brazilian notation,
        // only find out whether the entry holds a number, so that a damaged one falls through to
        // "TotalAPagar".
        plat::Decimal::deTexto(pago->AsString().trimmed(), &ok);
        if (!ok)
            plat::Decimal::deTextoBrasil(pago->AsString(), &ok);
        if (ok)
            return pago->AsFloat();
    }
    if (const TVOZaInformacao* aPagar = fpRespostasComando->FindFieldByName(QStringLiteral("TotalAPagar"))) {
        const plat::Decimal falta = aPagar->AsFloat();
        if (falta.sinal() > 0)
            return GetSubtotal() - falta;
    }
    return plat::Decimal();
}

int TVOZaECFEscECF::GetNumUltItem()
{
    if (IsEpson())
        return Inteiro(CampoObrigatorio(Texto(RetornaInfoECF(QStringLiteral("99|03"))), 1), 0);
    const TVOZaInformacao* v = fpRespostasComando->FindFieldByName(QStringLiteral("NumUltItem"));
    return v ? v->AsInteger() : 0;
}

// --- tables ----------------------------------------------------------------------------------------

namespace {

// The position a new entry of a table takes at the printer.
template <class Lista>
int PosicaoNova(const Lista& lista, const QString& Posicao)
{
    // Looks at the table already in memory, so the Programa methods load it first when it is
    // missing. The index comes from the last entry in list order, not from the highest one.
    const int n = lista.Count();
    return escecf::PosicaoNovaEntrada(n > 0 ? lista[n - 1]->Indice : QString(), n, Posicao);
}

}  // namespace

// The register is read before the base class prepares the list that New fills. If anything fails
// the list is released, so the null test in ProgramaAliquota loads it again and never works with a
// half-filled table.
void TVOZaECFEscECF::CarregaAliquotas()
{
    try {
        QStringList campos;
        try {
            campos = CamposRegistro(*this, QStringLiteral("5"));
        } catch (const EVOZaECFErro&) {
            // An Epson printer without rates programmed answers CAT 2, reason 1.
            if (!(IsEpson() && fsEscECFResposta->CAT() == 2 && fsEscECFResposta->RET().ECF() == 1))
                throw;
            // This one answer means an empty table, not a failure: the load goes on and leaves a
            // list with no entries, so the first rate can be programmed at position 1.
            campos.clear();
        }
        TVOZaECFClass::CarregaAliquotas();
        for (const escecf::AliquotaLida& lida : escecf::AliquotasDoRegistro(campos)) {
            TVOZaECFAliquota* a = fpAliquotas->New();
            a->Sequencia = quint8(lida.Sequencia);
            a->SetTipo(lida.Tipo);
            a->Indice = lida.Indice;
            a->Aliquota = lida.Aliquota;
            a->Total = lida.Total;
        }
    } catch (...) {
        fpAliquotas.reset();
        throw;
    }
}

void TVOZaECFEscECF::LerTotaisAliquota()
{
    // The rates register carries the totals in the same groups, so refreshing the totals means
    // loading the whole table again.
    CarregaAliquotas();
}

TVOZaECFAliquota* TVOZaECFEscECF::AchaICMSAliquota(QString& AliquotaICMS)
{
    // The argument is rewritten for the caller too, who gets the normalised index back even when
    // no rate is found.
    AliquotaICMS = escecf::IndiceAliquotaICMS(AliquotaICMS);
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TVOZaECFEscECF::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao)
{
    // The table must be loaded before SetCMD, because the read uses the same command object and
    // would replace the one being built.
    if (!fpAliquotas)
        CarregaAliquotas();
    // Converted before the command is started, so a rate that does not fit throws before anything
    // is sent.
    const QByteArray taxa = escecf::TaxaEmQuatroDigitos(Aliquota);
    fsEscECFComando->SetCMD(81);
    fsEscECFComando->AddParamInteger(PosicaoNova(*fpAliquotas, Posicao));
    fsEscECFComando->AddParamString(QString(Tipo).toLatin1());
    fsEscECFComando->AddParamString(taxa);
    EnviaComando(QByteArray());
    // The printer's table is read back so that the list in memory shows the new entry as the
    // printer stored it. The other Programa methods end the same way.
    CarregaAliquotas();
}

void TVOZaECFEscECF::CarregaTotalizadoresNaoTributados()
{
    // The former list is destroyed here, and since every total of this kind passes through this
    // method, no pointer to one of its entries may be kept across those calls.
    fpTotalizadoresNaoTributados = std::make_unique<TVOZaECFTotalizadoresNaoTributados>();
    for (const escecf::TotalizadorLido& lido : escecf::TotalizadoresDoRegistro(CamposRegistro(*this, QStringLiteral("6|0")))) {
        TVOZaECFTotalizadorNaoTributado* t = fpTotalizadoresNaoTributados->New();
        t->Indice = lido.Indice;
        t->SetTipo(lido.Tipo);
        t->Total = lido.Total;
    }
}

void TVOZaECFEscECF::LerTotaisTotalizadoresNaoTributados()
{
    CarregaTotalizadoresNaoTributados();
}

void TVOZaECFEscECF::CarregaFormasPagamento()
{
    try {
        const QStringList campos = CamposRegistro(*this, QStringLiteral("14"));
        TVOZaECFClass::CarregaFormasPagamento();
        // Groups of three: index, description and a flag that allows linked receipts only when it
        // is exactly "1". An incomplete last group is ignored. The totals are not in this
        // register; LerTotaisFormaPagamento brings them.
        for (qsizetype i = 0; i + 2 < campos.size(); i += 3) {
            TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
            f->Indice = campos.at(i);
            f->Descricao = campos.at(i + 1);
            f->PermiteVinculado = campos.at(i + 2) == QLatin1String("1");
        }
    } catch (...) {
        fpFormasPagamentos.reset();
        throw;
    }
}

void TVOZaECFEscECF::LerTotaisFormaPagamento()
{
    if (!fpFormasPagamentos)
        CarregaFormasPagamento();
    const QStringList campos = CamposRegistro(*this, QStringLiteral("7"));
    for (qsizetype i = 0; i + 1 < campos.size(); i += 2) {
        // The totals register writes the index as a number ("1") where the table may write "01":
        // the method is the one whose index is that number.
        const int indice = Inteiro(campos.at(i), 0);
        // For an index of 1 the direct search looks for "1", and a table entry "01" is found by
        // the loop, since both read as 1. The defaults differ on purpose of the comparison: an
        // unreadable table index becomes -1 and cannot match an unreadable register index, which
        // becomes 0.
        TVOZaECFFormaPagamento* f = AchaFPGIndice(QString::number(indice));
        for (int k = 0; !f && k < fpFormasPagamentos->Count(); ++k)
            if (Inteiro((*fpFormasPagamentos)[k]->Indice, -1) == indice)
                f = (*fpFormasPagamentos)[k];
        if (f)
            f->Total = Centesimos(campos.at(i + 1));
    }
}

TVOZaECFFormaPagamento* TVOZaECFEscECF::AchaFPGDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase,
                                                        bool IgnorarAcentos)
{
    return TVOZaECFClass::AchaFPGDescricao(AjustaDescricao(Descricao), BuscaExata, IgnorarCase, IgnorarAcentos);
}

void TVOZaECFEscECF::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    if (!fpFormasPagamentos)
        CarregaFormasPagamento();
    // The caller's text is replaced by the shortened, unaccented form, which is the one the
    // printer receives and later reports in its table.
    Descricao = AjustaDescricao(Descricao);
    fsEscECFComando->SetCMD(84);
    fsEscECFComando->AddParamInteger(PosicaoNova(*fpFormasPagamentos, Posicao));
    fsEscECFComando->AddParamString(plat::TextoParaAnsi(Descricao));
    fsEscECFComando->AddParamInteger(PermiteVinculado ? 1 : 0);
    EnviaComando(QByteArray());
    CarregaFormasPagamento();
}

void TVOZaECFEscECF::CarregaRelatoriosGerenciais()
{
    try {
        const QStringList campos = CamposRegistro(*this, QStringLiteral("13"));
        TVOZaECFClass::CarregaRelatoriosGerenciais();
        for (qsizetype i = 0; i + 1 < campos.size(); i += 2) {
            TVOZaECFRelatorioGerencial* r = fpRelatoriosGerenciais->New();
            r->Indice = campos.at(i);
            r->Descricao = campos.at(i + 1);
        }
    } catch (...) {
        fpRelatoriosGerenciais.reset();
        throw;
    }
}

void TVOZaECFEscECF::LerTotaisRelatoriosGerenciais()
{
    if (!fpRelatoriosGerenciais)
        CarregaRelatoriosGerenciais();
    const QStringList campos = CamposRegistro(*this, QStringLiteral("2"));
    // Counters whose index is not in the loaded table are skipped, and entries the reply does not
    // mention keep the counter they had.
    for (qsizetype i = 0; i + 1 < campos.size(); i += 2)
        if (TVOZaECFRelatorioGerencial* r = AchaRGIndice(campos.at(i)))
            r->Contador = Inteiro(campos.at(i + 1), 0);
}

TVOZaECFRelatorioGerencial* TVOZaECFEscECF::AchaRGDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase)
{
    return TVOZaECFClass::AchaRGDescricao(AjustaDescricao(Descricao), BuscaExata, IgnorarCase);
}

void TVOZaECFEscECF::ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao)
{
    if (!fpRelatoriosGerenciais)
        CarregaRelatoriosGerenciais();
    Descricao = AjustaDescricao(Descricao);
    fsEscECFComando->SetCMD(86);
    fsEscECFComando->AddParamInteger(PosicaoNova(*fpRelatoriosGerenciais, Posicao));
    fsEscECFComando->AddParamString(plat::TextoParaAnsi(Descricao));
    EnviaComando(QByteArray());
    CarregaRelatoriosGerenciais();
}

void TVOZaECFEscECF::CarregaComprovantesNaoFiscais()
{
    try {
        const QStringList campos = CamposRegistro(*this, QStringLiteral("12"));
        TVOZaECFClass::CarregaComprovantesNaoFiscais();
        for (qsizetype i = 0; i + 1 < campos.size(); i += 2) {
            TVOZaECFComprovanteNaoFiscal* c = fpComprovantesNaoFiscais->New();
            c->Indice = campos.at(i);
            c->Descricao = campos.at(i + 1);
        }
    } catch (...) {
        fpComprovantesNaoFiscais.reset();
        throw;
    }
}

void TVOZaECFEscECF::LerTotaisComprovanteNaoFiscal()
{
    if (!fpComprovantesNaoFiscais)
        CarregaComprovantesNaoFiscais();
    const QStringList campos = CamposRegistro(*this, QStringLiteral("3"));
    // Groups of three: index, counter and total in cents. "01", "12", "5000" give the entry "01" a
    // counter of 12 and a total of 50.00.
    for (qsizetype i = 0; i + 2 < campos.size(); i += 3)
        if (TVOZaECFComprovanteNaoFiscal* c = AchaCNFIndice(campos.at(i))) {
            c->Contador = Inteiro(campos.at(i + 1), 0);
            c->Total = Centesimos(campos.at(i + 2));
        }
}

TVOZaECFComprovanteNaoFiscal* TVOZaECFEscECF::AchaCNFDescricao(const QString& Descricao, bool BuscaExata,
                                                              bool IgnorarCase)
{
    return TVOZaECFClass::AchaCNFDescricao(AjustaDescricao(Descricao), BuscaExata, IgnorarCase);
}

void TVOZaECFEscECF::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao)
{
    if (!fpComprovantesNaoFiscais)
        CarregaComprovantesNaoFiscais();
    Descricao = AjustaDescricao(Descricao);
    fsEscECFComando->SetCMD(85);
    fsEscECFComando->AddParamInteger(PosicaoNova(*fpComprovantesNaoFiscais, Posicao));
    fsEscECFComando->AddParamString(plat::TextoParaAnsi(Descricao));
    // Only "-" is sent as "S"; any other type, an empty one included, is sent as "E".
    fsEscECFComando->AddParamString(Tipo == QLatin1String("-") ? "S" : "E");
    EnviaComando(QByteArray());
    CarregaComprovantesNaoFiscais();
}
