/*
 * Plays a fiscal printer at the far end of the line: m_quadros turns bytes into whole commands,
 * atender() weighs paper and scripted replies, and executar() picks the handler by the command's
 * leading characters. m_doc says which document is open and so what is accepted; m_cupom gathers a
 * sale until fechar() posts it with lancar() and keeps it in m_ultimo for a later cancellation.
 * The printer's own variables are members under m_mutex, copied by gravar() into the text map of
 * the fiscal state, from which carregar() rebuilds them at the next start.
 */
#include "EmuladorQuattro.h"

#include <QStringList>

namespace ecfteste {

// The names carry the printer's, so they meet no other emulator's in a unity build.
namespace {

using plat::Decimal;

// A field of digits as an amount of `casas` decimals; nullopt when it is not all digits.
std::optional<Decimal> quattroValor(const QByteArray& campo, int casas)
{
    if (!SoDigitos(campo))
        return std::nullopt;
    // The digits carry no point: "0001500" with 3 decimals is 1.500.
    return Decimal::deMantissa(campo.toLongLong(), casas);
}

// The sign is dropped, so -12.34 gives "000000001234". A number wider than largura is not cut and
// would push the rest of its record along.
QByteArray quattroCentavos(const Decimal& v, int largura = 12)
{
    const Decimal c = (v.sinal() < 0 ? -v : v) * Decimal(100);
    return QByteArray::number(c.arredondado(0).parteInteira()).rightJustified(largura, '0');
}

// Unlike quattroCentavos(), keeps just the last digits: 12345 in 4 places is "2345", so the field
// cannot outgrow its slot.
QByteArray quattroNum(int n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0').right(largura);
}

// Fixed slices of a stream laid over the pages that carry it: (page, first position, last).
struct QuattroFatia {
    // Positions count from 1 at the reply's first byte and both ends belong to the slice: {'2',
    // 95, 109} is 15 bytes of page '2'.
    char pagina;
    int de, ate;
};

// Cuts out of the stream what falls on one page. lido moves on over the slices of other pages too,
// for they use up their part of the stream: with {'2', 95, 109} in front, page '3' starts at
// stream byte 15. Where the stream ends early the slice is filled with blanks.
QList<QPair<int, QByteArray>> quattroEspalhar(const QByteArray& fluxo, std::initializer_list<QuattroFatia> fatias, char pagina)
{
    QList<QPair<int, QByteArray>> campos;
    int lido = 0;
    for (const QuattroFatia& f : fatias) {
        const int tamanho = f.ate - f.de + 1;
        if (f.pagina == pagina)
            campos << qMakePair(f.de, fluxo.mid(lido, tamanho).leftJustified(tamanho, ' '));
        lido += tamanho;
    }
    return campos;
}

QString quattroChave(const char* n)
{
    return QStringLiteral("Quattro.") + QLatin1String(n);
}

// Writes the coupon as one text: a head (open, totalled, adjustment), then an "I" record per item
// and a "P" record per payment, parted by ';' and their fields by ','. quattroCupomDe() knows the
// records by their number of fields, so a field added here changes its size tests too.
QString quattroCupomTexto(const EmuladorQuattro::Cupom& c)
{
    const auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    QStringList partes{b(c.aberto) + QLatin1Char(',') + b(c.totalizado) + QLatin1Char(',') + c.ajuste.paraTexto()};
    for (const auto& i : c.itens)
        partes << QStringLiteral("I,%1,%2,%3,%4").arg(i.aliquota.trimmed(), i.total.paraTexto(), i.desconto.paraTexto(), b(i.cancelado));
    for (const auto& p : c.pagos)
        partes << QStringLiteral("P,%1,%2").arg(p.first).arg(p.second.paraTexto());
    return partes.join(QLatin1Char(';'));
}

EmuladorQuattro::Cupom quattroCupomDe(const QString& texto)
{
    EmuladorQuattro::Cupom c;
    const QStringList partes = texto.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The head is known by its place, since a "P" record has three fields as well. A part of
    // another shape is skipped, and an empty text gives a coupon with its defaults.
    for (qsizetype n = 0; n < partes.size(); ++n) {
        const QStringList v = partes.at(n).split(QLatin1Char(','));
        if (n == 0 && v.size() == 3) {
            c.aberto = v[0] == QLatin1String("1");
            c.totalizado = v[1] == QLatin1String("1");
            c.ajuste = Decimal::deTexto(v[2]);
        } else if (v.size() == 5 && v[0] == QLatin1String("I")) {
            c.itens << EmuladorQuattro::Item{v[1], Decimal::deTexto(v[2]), Decimal::deTexto(v[3]), v[4] == QLatin1String("1")};
        } else if (v.size() == 3 && v[0] == QLatin1String("P")) {
            c.pagos << qMakePair(v[1].toInt(), Decimal::deTexto(v[2]));
        }
    }
    return c;
}

}  // namespace

Decimal EmuladorQuattro::Cupom::total() const
{
    // A cancelled item drops out together with its discount. ajuste is negative for a discount on
    // the coupon and positive for a surcharge.
    Decimal t = ajuste;
    for (const Item& i : itens)
        if (!i.cancelado)
            t += i.total - i.desconto;
    return t;
}

Decimal EmuladorQuattro::Cupom::pago() const
{
    Decimal t;
    for (const auto& p : pagos)
        t += p.second;
    return t;
}

EmuladorQuattro::EmuladorQuattro(int numeroCOM, const QString& arquivoEstado) : EmuladorECF(numeroCOM, arquivoEstado)
{
    // Before iniciar(), so that no command meets a state not yet loaded.
    carregar();
    iniciar();
}

EmuladorQuattro::~EmuladorQuattro()
{
    parar();
}

void EmuladorQuattro::pollsImpressao(int n)
{
    std::lock_guard trava(m_mutex);
    m_pollsImpressao = qMax(n, 0);
}

void EmuladorQuattro::definirArredonda(char letra)
{
    std::lock_guard trava(m_mutex);
    m_arredonda = letra;
    gravar();
}

// While set, bloqueio(true) refuses to open a coupon; a "13N" or a Z reduction clears it.
void EmuladorQuattro::exigirLeituraX(bool exigir)
{
    std::lock_guard trava(m_mutex);
    m_requerX = exigir;
    gravar();
}

QList<QByteArray> EmuladorQuattro::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

void EmuladorQuattro::limparComandos()
{
    std::lock_guard trava(m_mutex);
    m_comandos.clear();
}

EmuladorQuattro::Cupom EmuladorQuattro::cupom() const
{
    std::lock_guard trava(m_mutex);
    return m_cupom;
}

EmuladorQuattro::Cupom EmuladorQuattro::ultimo() const
{
    std::lock_guard trava(m_mutex);
    return m_ultimo;
}

void EmuladorQuattro::linhasExtrasLeitura(int n)
{
    std::lock_guard trava(m_mutex);
    m_linhasExtras = n;
}

QList<QByteArray> EmuladorQuattro::ultimoCheque() const
{
    std::lock_guard trava(m_mutex);
    return m_ultimoCheque;
}

// Picks out the records reducaoZ() left in outros: the one under "Quattro.MF.0012" comes back
// under 12, its day, grand total and gross sale still one text parted by ';'.
QMap<int, QString> EmuladorQuattro::memoriaFiscal()
{
    std::lock_guard trava(m_mutex);
    QMap<int, QString> r;
    const QString prefixo = quattroChave("MF.");
    for (auto it = estado().outros.constBegin(); it != estado().outros.constEnd(); ++it)
        if (it.key().startsWith(prefixo))
            r.insert(it.key().mid(prefixo.size()).toInt(), it.value());
    return r;
}

QDate EmuladorQuattro::hoje()
{
    return estado().agora().date();
}

// --- the line ------------------------------------------------------------------------------------

void EmuladorQuattro::aoReceber(const QByteArray& bytes)
{
    std::lock_guard trava(m_mutex);
    for (const QByteArray& comando : m_quadros.receber(bytes, agoraMs()))
        atender(comando);
}

void EmuladorQuattro::aoOcioso()
{
    std::lock_guard trava(m_mutex);
    m_quadros.ocioso(agoraMs());
}

// Tells the commands for which atender() looks at the paper and turns busy. They match by prefix,
// so "08" covers "080" and "089" too; of the cheque commands "5909" alone is listed, as the fields
// before it are just stored.
bool EmuladorQuattro::imprime(const QByteArray& c)
{
    // A reading sent over the line prints nothing.
    if (c.endsWith('|'))
        return false;
    static const char* const prefixos[] = {"01", "02", "03", "04", "05", "07", "08", "10", "11",
                                           "12", "13", "14", "15", "16", "17", "19", "5909"};
    for (const char* p : prefixos)
        if (c.startsWith(p))
            return true;
    return false;
}

void EmuladorQuattro::atender(const QByteArray& comando)
{
    m_comandos << comando;
    // The status poll is logged but leaves before ocupar(0) and changes no document. Busy is asked
    // before the paper: ".+0001}" hides low paper, which shows as ".+0005}" once the printer is
    // free.
    if (comando == "23") {
        const char d = ocupado() ? '1' : (papel() == Papel::Pouco ? '5' : '0');
        responderComando(roteiroPara(comando), QByteArray(".+000") + d + "}");
        return;
    }
    ocupar(0);
    const auto roteiro = roteiroPara(comando);
    // A script that replaces the reply also replaces the run: the command is in the log, but the
    // fiscal state does not move.
    if (roteiro && roteiro->substitui()) {
        responderComando(roteiro, {});
        return;
    }
    QByteArray r;
    const bool imprimindo = imprime(comando);
    if (imprimindo && papel() == Papel::Acabou) {
        // Not run: the tag of the last acceptance says so.
        r = ".-P00500" + m_ultimaEtiqueta + "}";
    } else {
        r = executar(comando);
        // Has to be set before the low-paper reply is built below. Both paper replies carry this
        // tag: with no paper it is still that of an earlier command, with little paper that of the
        // command just run. After a tag 0007, a sale answered with "0007" was not run, one
        // answered with "0008" was.
        if (r.startsWith(".+"))
            m_ultimaEtiqueta = r.mid(2, 4);
        if (imprimindo && r.startsWith(".+")) {
            if (papel() == Papel::Pouco)
                r = ".-P00500" + m_ultimaEtiqueta + "}";
            // A script with a busy time of its own keeps it.
            if (!(roteiro && roteiro->ocupado > 0))
                ocupar(m_pollsImpressao);
        }
    }
    // gravar() moves the members into the fiscal state, so it comes before gravarEstado().
    gravar();
    gravarEstado();
    responderComando(roteiro, r);
}

// --- replies --------------------------------------------------------------------------------------

QByteArray EmuladorQuattro::aceito()
{
    // Tags run from 1 to 9999 and start again at 1, never 0: 9999 % 9999 + 1 is 1. recusa() does
    // not advance the tag but repeats the current one.
    m_etiqueta = m_etiqueta % 9999 + 1;
    return ".+" + quattroNum(m_etiqueta, 4) + "}";
}

QByteArray EmuladorQuattro::recusa(int codigo, const QByteArray& texto) const
{
    // The code takes three places after a blank: 44 after tag 7 gives ".-0007REDUCAO Z PENDENTE
    // 44}".
    return ".-" + quattroNum(m_etiqueta, 4) + texto + " " + QByteArray::number(codigo).rightJustified(3, ' ') + "}";
}

QByteArray EmuladorQuattro::pagina(char tipo, char codigo, const QList<QPair<int, QByteArray>>& campos, int comprimento)
{
    // The head takes seven bytes, so fields start at position 8. The filler is '0' on a 'C' page
    // and a blank otherwise. A field that ends past comprimento lengthens the page instead of
    // being cut, and the "}" comes on top of that length.
    QByteArray r = QByteArray(".+") + tipo + "00" + codigo + "0";
    r = r.leftJustified(comprimento, tipo == 'C' ? '0' : ' ');
    for (const auto& [posicao, valor] : campos) {
        if (r.size() < posicao - 1 + valor.size())
            r = r.leftJustified(posicao - 1 + valor.size(), ' ');
        r.replace(posicao - 1, valor.size(), valor);
    }
    return r + "}";
}

QByteArray EmuladorQuattro::status28()
{
    const EstadoFiscalEmulado& e = estado();
    const bool venda = m_doc == Doc::Venda;
    const Decimal subtotal = venda ? m_cupom.total() : Decimal();
    Decimal restante = subtotal;
    // Until the coupon is totalled the remainder is the whole subtotal; afterwards it is what the
    // payments leave open, never below zero: 10.00 with 4.00 paid sends "000000000600", with 12.00
    // paid it sends zeros.
    if (venda && m_cupom.totalizado)
        restante = m_cupom.pago() < subtotal ? subtotal - m_cupom.pago() : Decimal();
    char dia = 'N';
    // 'F' for a Z still owed, 'S' for a day already closed, 'N' otherwise. The owed Z is asked
    // first and wins when both hold.
    if (e.zPendente(hoje()))
        dia = 'F';
    else if (e.estado == estBloqueada || e.diaUltimaZ == hoje())
        dia = 'S';
    QByteArray r = ".+" + quattroNum(venda ? int(m_cupom.itens.size()) : 0, 4) + "!" +
                   e.agora().toString(QStringLiteral("ddMMyyHHmm")).toLatin1() + dia + quattroCentavos(subtotal);
    r = r.leftJustified(130, '0');
    // These places count from 0. They are written without a size test because the reply has just
    // been filled to 130 bytes.
    r[53] = m_verao ? 'S' : 'N';
    r.replace(99, 12, quattroCentavos(restante));
    r[123] = m_requerX ? 'N' : 'S';
    return r + "}";
}

// The reply repeats the two digits asked for, then the value in a fixed width: serial number and
// version are cut or filled to theirs, and COO 12345 reads as "2345".
QByteArray EmuladorQuattro::registro(const QByteArray& numero)
{
    const EstadoFiscalEmulado& e = estado();
    QByteArray valor;
    switch (numero.toInt()) {
    case 1: valor = quattroNum(e.CRZ, 4); break;
    case 2: valor = quattroNum(e.CRO, 4); break;
    case 3: valor = estado().outros.value(quattroChave("Serie"), QStringLiteral("QT0123")).toLatin1().leftJustified(6, ' ', true); break;
    case 4: valor = estado().outros.value(quattroChave("Versao"), QStringLiteral("01.05")).toLatin1().leftJustified(5, ' ', true); break;
    case 5: valor = m_doc == Doc::Gerencial ? "S" : "N"; break;
    case 6:
        // Three flags: either of the two documents, a sale, a linked receipt. "SSN" during a sale,
        // "SNS" during a linked receipt, "NNN" otherwise.
        valor = QByteArray(m_doc == Doc::Venda || m_doc == Doc::Vinculado ? "S" : "N") + (m_doc == Doc::Venda ? "S" : "N") +
                (m_doc == Doc::Vinculado ? "S" : "N");
        break;
    case 8: valor = m_doc == Doc::Venda && m_cupom.totalizado ? "SN" : "NN"; break;
    case 9: valor = quattroNum(e.COO, 4); break;
    case 10: valor = QByteArray(1, m_arredonda); break;
    default: return recusa(0, "REGISTRADOR INVALIDO");
    }
    return ".+" + numero + valor + "}";
}

QByteArray EmuladorQuattro::contadores(char codigo)
{
    EstadoFiscalEmulado& e = estado();
    // The NUL char, not '0', stands for a bare "27". The number sent is at least 1.
    if (codigo == 0)
        return ".+C" + quattroNum(qMax(1, e.outros.value(quattroChave("ECF"), QStringLiteral("1")).toInt()), 3) + "}";
    // The totals of the loaded entries, one record each, in their order.
    QByteArray aliquotas, formas, vouchers;
    // Records follow one another without gaps: with rates 1 and 3 loaded, rate 3 is the second
    // record. tabelas(), in contrast, gives each number a fixed slot.
    for (auto it = e.aliquotas.constBegin(); it != e.aliquotas.constEnd(); ++it) {
        const QByteArray indice = QByteArray(it->iss ? "S" : "T") + quattroNum(it.key(), 2);
        aliquotas += indice + quattroCentavos(e.totais.value(QString::fromLatin1(indice)));
    }
    for (auto it = e.formasPagamento.constBegin(); it != e.formasPagamento.constEnd(); ++it)
        formas += "0000" + quattroCentavos(it->total);
    for (auto it = e.naoFiscais.constBegin(); it != e.naoFiscais.constEnd(); ++it)
        vouchers += quattroNum(it->contador, 4) + quattroCentavos(it->total);
    QList<QPair<int, QByteArray>> campos;
    // A slice need not end where a record does. Of the eighth payment method, 16 bytes long, 7
    // bytes close page '5' and 9 open page '6', so a reader has to join the pages before it splits
    // the records.
    campos << quattroEspalhar(aliquotas, {{'2', 95, 109}, {'3', 8, 122}, {'4', 8, 122}}, codigo);
    campos << quattroEspalhar(formas, {{'5', 8, 126}, {'6', 8, 55}}, codigo);
    campos << quattroEspalhar(vouchers, {{'6', 56, 119}, {'7', 8, 119}, {'8', 8, 119}, {'9', 8, 67}}, codigo);
    // lancar() adds sales to e.totais and not to grandeTotal, so page '1' sends the sum of both as
    // the running grand total.
    Decimal vendido;
    for (const Decimal& v : e.totais)
        vendido += v;
    switch (codigo) {
    case '1':
        campos << qMakePair(8, (e.diaMovimento.isValid() ? e.diaMovimento : hoje()).toString(QStringLiteral("ddMMyy")).toLatin1())
               << qMakePair(14, quattroNum(e.outros.value(quattroChave("COOInicial"), QString::number(e.COO)).toInt(), 4))
               << qMakePair(20, quattroCentavos(e.grandeTotal + vendido, 17)) << qMakePair(45, quattroCentavos(e.vendaBruta))
               << qMakePair(61, quattroCentavos(e.cancelamentos)) << qMakePair(77, quattroCentavos(Decimal()))
               << qMakePair(93, quattroCentavos(e.descontos)) << qMakePair(121, quattroNum(e.CCF, 4));
        break;
    case '2':
        campos << qMakePair(19, quattroCentavos(e.totais.value(QStringLiteral("I"))))
               << qMakePair(31, quattroCentavos(e.totais.value(QStringLiteral("N"))))
               << qMakePair(43, quattroCentavos(e.totais.value(QStringLiteral("F"))));
        break;
    case '9': campos << qMakePair(76, quattroCentavos(e.acrescimos)); break;
    default: break;
    }
    return pagina('C', codigo, campos);
}

QByteArray EmuladorQuattro::tabelas(char codigo)
{
    const EstadoFiscalEmulado& e = estado();
    QList<QPair<int, QByteArray>> campos;
    if (codigo >= 'A' && codigo <= 'E') {
        const QByteArray cnpj22(22, '-'), ie21(21, '-');
        QByteArray cnpj = cnpj22, ie = ie21;
        // Page 'A' carries the registration, cut or filled to its width; 'B' to 'E' show dashes in
        // the same places.
        if (codigo == 'A') {
            cnpj = e.outros.value(quattroChave("CNPJ"), QStringLiteral("12.345.678/0001-95")).toLatin1().leftJustified(22, ' ', true);
            ie = e.outros.value(quattroChave("IE"), QStringLiteral("110.042.490.114")).toLatin1().leftJustified(21, ' ', true);
        }
        campos << qMakePair(8, cnpj) << qMakePair(30, ie) << qMakePair(61, cnpj22) << qMakePair(83, ie21);
        return pagina('T', codigo, campos);
    }
    QByteArray aliquotas, formas, vouchers;
    // Fifteen slots of 16 bytes, blank when free, so a number's place does not move: rate 1 of 18%
    // is "T01", five blanks, "1800", four blanks. The 240 bytes are just what the slices on pages
    // '3', '4' and '5' hold (64 + 112 + 64); another slot width means other slices.
    for (int n = 1; n <= 15; ++n) {
        const auto it = e.aliquotas.constFind(n);
        aliquotas += it == e.aliquotas.constEnd()
                         ? QByteArray(16, ' ')
                         : QByteArray(it->iss ? "S" : "T") + quattroNum(n, 2) + "     " + quattroCentavos(it->valor, 4) + "    ";
    }
    // The '$' that programar() strips is put back in front of the name and costs it one of the 15
    // places.
    for (int n = 1; n <= 10; ++n) {
        const auto it = e.formasPagamento.constFind(n);
        formas += it == e.formasPagamento.constEnd()
                      ? QByteArray(15, ' ')
                      : ((it->vinculado ? "$" : "") + it->descricao.toLatin1()).leftJustified(15, ' ', true);
    }
    // A free voucher slot is dashes, where a free rate or payment method is blanks.
    for (int n = 1; n <= 20; ++n) {
        const auto it = e.naoFiscais.constFind(n);
        vouchers += it == e.naoFiscais.constEnd() ? QByteArray(15, '-') : it->descricao.toLatin1().leftJustified(15, ' ', true);
    }
    campos << quattroEspalhar(aliquotas, {{'3', 49, 112}, {'4', 8, 119}, {'5', 8, 71}}, codigo);
    campos << quattroEspalhar(formas, {{'5', 72, 116}, {'6', 8, 112}}, codigo);
    campos << quattroEspalhar(vouchers, {{'7', 8, 127}, {'8', 8, 127}, {'9', 8, 67}}, codigo);
    return pagina('T', codigo, campos);
}

// --- commands ------------------------------------------------------------------------------------

QByteArray EmuladorQuattro::bloqueio(bool abrindo)
{
    // An empty answer means the command may go on. The owed Z comes first; "14N", which settles
    // it, does not ask here. abrindo is false for the X readings, since one of them has to get
    // through to lift its own requirement.
    const EstadoFiscalEmulado& e = estado();
    if (e.zPendente(hoje()))
        return recusa(44, "REDUCAO Z PENDENTE");
    if (e.estado == estBloqueada || e.diaUltimaZ == hoje())
        return recusa(61, "DIA ENCERRADO");
    if (abrindo && m_requerX)
        return recusa(43, "LEITURA X PENDENTE");
    return {};
}

// Tests the command's code in turn and answers with an acceptance, a refusal or data. Refusals are
// returned before the document or the totals are touched, a rule to keep: a driver may correct a
// refused command and send it again.
QByteArray EmuladorQuattro::executar(const QByteArray& c)
{
    EstadoFiscalEmulado& e = estado();
    const bool venda = m_doc == Doc::Venda;
    if (c == "28")
        return status28();
    if (c.startsWith("56") && c.size() == 4)
        return registro(c.mid(2));
    if (c == "27")
        return contadores(0);
    if (c.startsWith("27") && c.size() == 3)
        return contadores(c.at(2));
    if (c.startsWith("29") && c.size() == 3)
        return tabelas(c.at(2));
    if (c == "22")
        return ".+G000}";
    if (c == "++")
        return proximoBloco();
    // Drops what is left of a reading sent over the line; with m_lendo still set, a later "++"
    // would be answered with the end mark.
    if (c == "41") {
        m_blocos.clear();
        m_lendo = false;
        return aceito();
    }
    if (c == "13|" || c.startsWith("15") || c.startsWith("16"))
        return leituraMemoria(c);
    if (c.startsWith("59") && c.size() >= 4)
        return cheque(c);
    if (c.startsWith("17")) {
        if (m_doc != Doc::Nenhum)
            return recusa(17, "CUPOM ABERTO");
        if (c.size() != 2 && c.size() != 22)
            return recusa(0, "PARAMETRO INVALIDO");
        if (const QByteArray b = bloqueio(true); !b.isEmpty())
            return b;
        // The first coupon after a reduction opens the day. COOInicial is COO + 1 because the
        // counter is raised just after: from COO 41, both the mark and the coupon get 42.
        if (!e.diaMovimento.isValid()) {
            e.diaMovimento = hoje();
            e.outros.insert(quattroChave("COOInicial"), QString::number(e.COO + 1));
        }
        ++e.COO;
        ++e.CCF;
        m_cupom = Cupom{};
        m_cupom.aberto = true;
        m_doc = Doc::Venda;
        return aceito();
    }
    if (c.startsWith("01"))
        return vender(c);
    if (c.startsWith("02") || c.startsWith("03") || c.startsWith("11")) {
        if (!venda)
            return recusa(28, "CUPOM NAO ABERTO");
        // "02" (discount on an item) and "03" (on the coupon) take ten blanks and 12 digits, 24
        // bytes in all; "11" (surcharge) takes two blanks, "0000" and 11 digits, 19 in all. So
        // "03", ten blanks and "000000000150" take 1.50 off the coupon.
        const bool item = c.startsWith("02");
        const QByteArray brancos = c.startsWith("11") ? c.mid(2, 6) : c.mid(2, 10);
        const auto valor = quattroValor(c.startsWith("11") ? c.mid(8) : c.mid(12), 2);
        if (!valor || (c.startsWith("11") ? brancos != "  0000" || c.size() != 19 : brancos != QByteArray(10, ' ') || c.size() != 24))
            return recusa(0, "PARAMETRO INVALIDO");
        if (item) {
            // The discount goes to the last item, as long as that is not cancelled and the coupon
            // not totalled; several add up.
            if (m_cupom.totalizado || m_cupom.itens.isEmpty() || m_cupom.itens.last().cancelado)
                return recusa(83, "ITEM INEXISTENTE");
            m_cupom.itens.last().desconto += *valor;
        } else {
            if (m_cupom.totalizado)
                return recusa(59, "CUPOM TOTALIZADO");
            // Totals the coupon as well, so neither another item nor a second adjustment can
            // follow.
            m_cupom.ajuste = c.startsWith("03") ? -*valor : *valor;
            m_cupom.totalizado = true;
        }
        return aceito();
    }
    if (c.startsWith("04")) {
        const int n = c.mid(2).toInt();
        if (!venda || m_cupom.totalizado)
            return recusa(28, "CUPOM NAO ABERTO");
        // Items count from 1 and cancelled ones keep their place, so numbers do not shift. The
        // range tests have to stand before itens[n - 1], which they guard.
        if (c.size() != 5 || n < 1 || n > m_cupom.itens.size() || m_cupom.itens[n - 1].cancelado)
            return recusa(83, "ITEM INEXISTENTE");
        m_cupom.itens[n - 1].cancelado = true;
        return aceito();
    }
    if (c.startsWith("10"))
        return pagar(c);
    if (c.startsWith("12"))
        return fechar();
    if (c == "05")
        return cancelar();
    if (c == "08") {
        if (m_doc != Doc::Gerencial)
            return recusa(0, "RELATORIO NAO ABERTO");
        m_doc = Doc::Nenhum;
        return aceito();
    }
    if (c == "13S" || c == "13N" || c == "14N") {
        if (m_doc != Doc::Nenhum)
            return recusa(17, "CUPOM ABERTO");
        // The Z does not ask bloqueio(), since a pending Z is just what it settles; a second one
        // on the same day is refused.
        if (c == "14N") {
            if (e.diaUltimaZ == hoje())
                return recusa(45, "REDUCAO JA EMITIDA");
            reducaoZ();
            m_requerX = false;
            // The coupon belongs to the day now closed; cancelled later, it would be taken out of
            // the next day's totals.
            m_ultimoCancelavel = false;
            return aceito();
        }
        if (const QByteArray b = bloqueio(false); !b.isEmpty())
            return b;
        ++e.COO;
        // "13N" is over at once and lifts the X requirement. "13S" leaves a report open, which
        // takes "080" lines until "08" closes it.
        if (c == "13N")
            m_requerX = false;
        else
            m_doc = Doc::Gerencial;
        return aceito();
    }
    if (c.startsWith("080")) {
        if (m_doc != Doc::Gerencial && m_doc != Doc::Vinculado)
            return recusa(0, "RELATORIO NAO ABERTO");
        return aceito();
    }
    if (c.startsWith("089") && c.size() == 4)
        return aceito();
    if (c.startsWith("1900")) {
        const auto coo = quattroValor(c.mid(4, 4), 0);
        const int forma = c.mid(8).toInt();
        bool pago = false;
        // The last coupon must have been paid with the method named in the command; the COO sent
        // is checked for digits but not compared.
        for (const auto& p : m_ultimo.pagos)
            pago = pago || p.first == forma;
        if (m_doc != Doc::Nenhum || !coo || c.size() != 10 || !pago)
            return recusa(0, "VINCULADO INVALIDO");
        m_doc = Doc::Vinculado;
        ++e.COO;
        return aceito();
    }
    if (c == "19") {
        if (m_doc != Doc::Nenhum)
            return recusa(17, "CUPOM ABERTO");
        // m_cupom serves here to gather the payments and m_naoFiscal to add up the vouchers;
        // fechar() compares the two.
        m_doc = Doc::NaoFiscal;
        m_naoFiscal = Decimal();
        m_cupom = Cupom{};
        ++e.COO;
        return aceito();
    }
    if (c.startsWith("07")) {
        // Vouchers are sent with 10 added: "0712" means entry 2 of the table. Its total and count
        // grow at once, not when the receipt is closed.
        const int indice = c.mid(2, 2).toInt();
        const auto valor = quattroValor(c.mid(4), 2);
        if (m_doc != Doc::NaoFiscal || !valor || c.size() != 16 || !e.naoFiscais.contains(indice - 10))
            return recusa(0, "PARAMETRO INVALIDO");
        e.naoFiscais[indice - 10].total += *valor;
        ++e.naoFiscais[indice - 10].contador;
        m_naoFiscal += *valor;
        return aceito();
    }
    if (c == "21")
        return aceito();
    if (c.startsWith("35")) {
        // The time is checked but not kept: dates go on coming from estado().agora().
        const QDateTime relogio = QDateTime::fromString(QString::fromLatin1(c.mid(2)), QStringLiteral("HHmmssddMMyy"));
        if (c.size() != 14 || !SoDigitos(c.mid(2)) || !relogio.isValid())
            return recusa(26, "HORA INVALIDA");
        return aceito();
    }
    if (c == "36S" || c == "36N") {
        m_verao = c.endsWith('S');
        return aceito();
    }
    if (c == "5701S" || c == "5701N") {
        m_arredonda = c.at(4);
        return aceito();
    }
    if (c.startsWith("33") || c.startsWith("37") || c.startsWith("38N"))
        return programar(c);
    return recusa(1, "COMANDO INEXISTENTE");
}

void EmuladorQuattro::reducaoZ()
{
    EstadoFiscalEmulado& e = estado();
    // Copied before e.reducaoZ() closes the day; the CRZ and the grand total of the record are
    // read after it.
    const Decimal bruta = e.vendaBruta;
    // The day's totals of the methods and vouchers go with those of the rates.
    for (auto& f : e.formasPagamento)
        f.total = Decimal();
    for (auto& n : e.naoFiscais)
        n.total = Decimal();
    e.reducaoZ(hoje());
    // Four places make the text order of the keys that of the numbers ("0002" before "0010"), so
    // leituraMemoria() lists the reductions by CRZ without sorting.
    e.outros.insert(quattroChave("MF.") + QString::number(e.CRZ).rightJustified(4, QLatin1Char('0')),
                    hoje().toString(Qt::ISODate) + QLatin1Char(';') + e.grandeTotal.paraTexto() + QLatin1Char(';') +
                        bruta.paraTexto());
}

QByteArray EmuladorQuattro::leituraMemoria(const QByteArray& c)
{
    // Serves "13|" and the two readings of the fiscal memory. With a final '|' the lines go back
    // over the line; without it the range is checked just the same, but the lines are dropped and
    // the COO goes up, as for a document on paper.
    const EstadoFiscalEmulado& e = estado();
    const bool serial = c.endsWith('|');
    const QByteArray campos = serial ? c.mid(2, c.size() - 3) : c.mid(2);
    QList<QByteArray> linhas;
    if (c == "13|") {
        linhas << "LEITURA X" << "COO: " + quattroNum(e.COO, 6) << "GT: " + quattroCentavos(e.grandeTotal, 18);
    } else {
        // The records of the range: by CRZ ("15") or by day ("16").
        int de = 0, ate = 0;
        QDate diaDe, diaAte;
        if (c.startsWith("15")) {
            if (campos.size() != 8 || !SoDigitos(campos))
                return recusa(0, "PARAMETRO INVALIDO");
            // Two numbers of four digits, both included: "00010003" is CRZ 1 to 3.
            de = campos.left(4).toInt();
            ate = campos.mid(4).toInt();
            if (de < 1 || ate < de)
                return recusa(38, "REDUCAO INVALIDA");
        } else {
            // Qt reads "yy" as a year of the 1900s, hence the hundred years: "010124" is 1 January
            // 2024. An invalid date stays invalid through addYears() and is caught by the test
            // below.
            diaDe = QDate::fromString(QString::fromLatin1(campos.left(6)), QStringLiteral("ddMMyy")).addYears(100);
            diaAte = QDate::fromString(QString::fromLatin1(campos.mid(6)), QStringLiteral("ddMMyy")).addYears(100);
            if (campos.size() != 12 || !SoDigitos(campos) || !diaDe.isValid() || !diaAte.isValid() || diaAte < diaDe)
                return recusa(63, "DATA INVALIDA");
        }
        // A range that holds no reduction is not refused: it gives this heading alone.
        linhas << "LEITURA DA MEMORIA FISCAL";
        const QString prefixo = quattroChave("MF.");
        for (auto it = e.outros.constBegin(); it != e.outros.constEnd(); ++it) {
            if (!it.key().startsWith(prefixo))
                continue;
            const int crz = it.key().mid(prefixo.size()).toInt();
            const QStringList v = it.value().split(QLatin1Char(';'));
            const QDate dia = QDate::fromString(v.value(0), Qt::ISODate);
            if (c.startsWith("15") ? crz < de || crz > ate : dia < diaDe || dia > diaAte)
                continue;
            linhas << "CRZ " + quattroNum(crz, 4) + " " + dia.toString(QStringLiteral("dd/MM/yy")).toLatin1() + " GT " +
                          quattroCentavos(Decimal::deTexto(v.value(1)), 18) + " VB " +
                          quattroCentavos(Decimal::deTexto(v.value(2)));
        }
    }
    if (!serial) {
        if (m_doc != Doc::Nenhum)
            return recusa(17, "CUPOM ABERTO");
        ++estado().COO;
        return aceito();
    }
    for (int i = 1; i <= m_linhasExtras; ++i)
        linhas << "LINHA " + quattroNum(i, 6);
    // Replaces whatever was left of an earlier reading. The first line goes out as the answer to
    // the command itself, the others wait for "++".
    m_blocos = linhas;
    m_lendo = true;
    return proximoBloco();
}

QByteArray EmuladorQuattro::proximoBloco()
{
    // For a reading of two lines, the first "++" brings the second line, the next one the end mark
    // ".]", and one more is refused as an unknown command. A tag is used up by each block and by
    // the end mark.
    if (!m_lendo)
        return recusa(1, "COMANDO INEXISTENTE");
    m_etiqueta = m_etiqueta % 9999 + 1;
    if (m_blocos.isEmpty()) {
        m_lendo = false;
        return ".+" + quattroNum(m_etiqueta, 4) + ".]}";
    }
    return ".+" + quattroNum(m_etiqueta, 4) + m_blocos.takeFirst() + "}";
}

QByteArray EmuladorQuattro::cheque(const QByteArray& c)
{
    const QByteArray campo = c.left(4);
    if (campo < "5901" || campo > "5909")
        return recusa(1, "COMANDO INEXISTENTE");
    if (m_doc != Doc::Nenhum)
        return recusa(17, "CUPOM ABERTO");
    // The fields before "5909" are kept under their first four bytes, so one sent twice counts
    // with its last text.
    if (campo != "5909") {
        if (campo == "5904" && (c.size() != 16 || !SoDigitos(c.mid(4))))
            return recusa(5, "VALOR INVALIDO");
        m_cheque.insert(campo, c);
        return aceito();
    }
    const qsizetype s = c.indexOf('S', 4);
    const QByteArray layout = s < 0 ? QByteArray() : c.mid(s + 1);
    // With no "5904" stored the text is empty and refused either way, as no number or as zero. A
    // refusal here keeps the stored fields, so "5909" can be sent again.
    const auto valor = quattroValor(m_cheque.value("5904").mid(4), 2);
    if (!valor || valor->ehZero())
        return recusa(92, "VALOR DO CHEQUE");
    if (layout.size() != 14 || !SoDigitos(layout))
        return recusa(93, "LAYOUT DO CHEQUE");
    m_ultimoCheque = m_cheque.values();
    m_ultimoCheque << c;
    m_cheque.clear();
    return aceito();
}

QByteArray EmuladorQuattro::vender(const QByteArray& c)
{
    const EstadoFiscalEmulado& e = estado();
    if (m_doc != Doc::Venda)
        return recusa(28, "CUPOM NAO ABERTO");
    if (m_cupom.totalizado)
        return recusa(59, "CUPOM TOTALIZADO");
    // Places from 0: quantity at 15 (7 digits) and price at 22 (9 digits), both with 3 decimals,
    // 12 blanks at 31, '~' at 43, rate code at 67. Beyond 70 bytes, up to four blocks of 40 may
    // follow. The size is tested first because at(43) depends on it.
    const auto qtd = quattroValor(c.mid(15, 7), 3);
    const auto preco = quattroValor(c.mid(22, 9), 3);
    const int extra = int(c.size()) - 70;
    if (c.size() < 70 || !qtd || !preco || c.mid(31, 12) != QByteArray(12, ' ') || c.at(43) != '~' || extra % 40 != 0 ||
        extra > 160 || qtd->ehZero())
        return recusa(0, "PARAMETRO INVALIDO");
    const QByteArray codigo = c.mid(67, 3);
    QString aliquota;
    if (codigo == "F  " || codigo == "I  " || codigo == "N  ") {
        aliquota = QString(QLatin1Char(codigo.at(0)));
    } else if ((codigo.at(0) == 'T' || codigo.at(0) == 'S') && SoDigitos(codigo.mid(1))) {
        const auto it = e.aliquotas.constFind(codigo.mid(1).toInt());
        // The letter has to agree with the entry: "T02" is refused when rate 2 is an ISS one.
        if (it == e.aliquotas.constEnd() || it->iss != (codigo.at(0) == 'S'))
            return recusa(10, "ALIQUOTA NAO PROGRAMADA");
        aliquota = QString::fromLatin1(codigo);
    } else {
        return recusa(9, "ALIQUOTA INVALIDA");
    }
    // With 'S' a half goes to the even cent, otherwise the rest is cut off: 1.500 x 0.250 = 0.375
    // gives 0.38 or 0.37, while 0.500 x 0.250 = 0.125 gives 0.12 both ways.
    const Decimal total =
        (*qtd * *preco).arredondado(2, m_arredonda == 'S' ? Decimal::Arredondamento::MeioParaPar : Decimal::Arredondamento::Truncar);
    m_cupom.itens << Item{aliquota, total, Decimal(), false};
    return aceito();
}

QByteArray EmuladorQuattro::pagar(const QByteArray& c)
{
    EstadoFiscalEmulado& e = estado();
    const int forma = c.mid(2, 2).toInt();
    const auto valor = quattroValor(c.mid(4, 12), 2);
    // The note after "{" is optional.
    if (c.size() < 16 || (c.size() > 16 && c.at(16) != '{') || c.size() > 97 || !valor)
        return recusa(0, "PARAMETRO INVALIDO");
    if (m_doc != Doc::Venda && m_doc != Doc::NaoFiscal)
        return recusa(28, "CUPOM NAO ABERTO");
    if (!e.formasPagamento.contains(forma))
        return recusa(55, "MODALIDADE INATIVA");
    // The first payment totals the coupon by itself, so "03" or "11" is not needed before it, and
    // no item is taken afterwards. The amount has no upper limit here; in a sale, lancar() works
    // out the change.
    m_cupom.totalizado = true;
    m_cupom.pagos << qMakePair(forma, *valor);
    return aceito();
}

QByteArray EmuladorQuattro::fechar()
{
    EstadoFiscalEmulado& e = estado();
    // A linked receipt has nothing to post: its sale was booked when that coupon was closed.
    if (m_doc == Doc::Vinculado) {
        m_doc = Doc::Nenhum;
        return aceito();
    }
    if (m_doc == Doc::NaoFiscal) {
        if (m_cupom.pago() < m_naoFiscal)
            return recusa(0, "PAGAMENTO INSUFICIENTE");
        // A non-fiscal receipt books its payments in full, with no change taken out, and leaves
        // m_ultimo as it was.
        for (const auto& p : m_cupom.pagos)
            e.formasPagamento[p.first].total += p.second;
        m_doc = Doc::Nenhum;
        return aceito();
    }
    if (m_doc != Doc::Venda)
        return recusa(28, "CUPOM NAO ABERTO");
    if (!m_cupom.totalizado || m_cupom.pago() < m_cupom.total())
        return recusa(0, "PAGAMENTO INSUFICIENTE");
    // Posted before m_cupom is cleared. The copy in m_ultimo is what cancelar() reverses and where
    // "1900" looks for the payment method.
    lancar(m_cupom, 1);
    m_ultimo = m_cupom;
    m_ultimo.aberto = false;
    m_ultimoCancelavel = true;
    m_cupom = Cupom{};
    m_doc = Doc::Nenhum;
    return aceito();
}

QByteArray EmuladorQuattro::cancelar()
{
    EstadoFiscalEmulado& e = estado();
    // An open sale has posted nothing yet, so its sum just goes to the cancellations. A closed one
    // is posted again with -1, and the flag lets that happen once. Either way the cancellation
    // takes a COO of its own.
    if (m_doc == Doc::Venda) {
        if (m_cupom.totalizado)
            return recusa(59, "CUPOM TOTALIZADO");
        e.cancelamentos += m_cupom.total();
        m_cupom = Cupom{};
    } else if (m_doc == Doc::Nenhum && m_ultimoCancelavel) {
        lancar(m_ultimo, -1);
        e.cancelamentos += m_ultimo.total();
        m_ultimoCancelavel = false;
    } else {
        return recusa(28, "CUPOM NAO ABERTO");
    }
    ++e.COO;
    m_doc = Doc::Nenhum;
    return aceito();
}

QByteArray EmuladorQuattro::programar(const QByteArray& c)
{
    EstadoFiscalEmulado& e = estado();
    if (m_doc != Doc::Nenhum)
        return recusa(17, "CUPOM ABERTO");
    if (c.startsWith("33")) {
        // "33T041200" sets rate 4 to 12.00 as a 'T' rate. A number already in use is refused, not
        // overwritten.
        const int n = c.mid(3, 2).toInt();
        const auto taxa = quattroValor(c.mid(5), 2);
        if (c.size() != 9 || (c.at(2) != 'T' && c.at(2) != 'S') || !taxa || n < 1 || n > 15)
            return recusa(9, "ALIQUOTA INVALIDA");
        if (e.aliquotas.contains(n))
            return recusa(33, "TABELA COMPLETA");
        e.aliquotas.insert(n, {*taxa, c.at(2) == 'S'});
        return aceito();
    }
    const bool pagamento = c.startsWith("37");
    const QByteArray texto = c.mid(pagamento ? 2 : 3);
    if (texto.size() != 15)
        return recusa(0, "PARAMETRO INVALIDO");
    const int maximo = pagamento ? 10 : 20;
    // The text goes to the lowest free number, which the reply does not tell; tabelas() shows it.
    // A '$' in front of a payment method marks it as linked and is not kept in the name.
    for (int n = 1; n <= maximo; ++n) {
        if (pagamento && !e.formasPagamento.contains(n)) {
            const bool vinculado = texto.startsWith('$');
            e.formasPagamento.insert(n, {QString::fromLatin1(texto.mid(vinculado ? 1 : 0)).trimmed(), Decimal(), vinculado});
            return aceito();
        }
        if (!pagamento && !e.naoFiscais.contains(n)) {
            e.naoFiscais.insert(n, {QString::fromLatin1(texto).trimmed(), Decimal(), 0});
            return aceito();
        }
    }
    return recusa(33, "TABELA COMPLETA");
}

// With sinal -1 takes a closed coupon back out of the rates and payment methods. Gross sale,
// discounts and surcharges stay as they are, for cancelar() counts the coupon in cancelamentos
// instead.
void EmuladorQuattro::lancar(const Cupom& c, int sinal)
{
    EstadoFiscalEmulado& e = estado();
    const Decimal s(sinal);
    for (const Item& i : c.itens) {
        if (i.cancelado)
            continue;
        e.totais[i.aliquota] += s * (i.total - i.desconto);
        if (sinal > 0) {
            e.vendaBruta += i.total;
            e.descontos += i.desconto;
        }
    }
    if (sinal > 0) {
        // A discount is a negative ajuste, so subtracting it raises descontos: -1.50 adds 1.50.
        if (c.ajuste.sinal() < 0)
            e.descontos -= c.ajuste;
        else
            e.acrescimos += c.ajuste;
    }
    // What was paid beyond the total is change, out of the first form.
    Decimal troco = c.pago() - c.total();
    // A total of 10.00 paid with 7.00 and then 5.00 leaves 2.00 of change, so 5.00 is booked to
    // each form. Change larger than the first payment goes on to the next. The amounts depend on
    // the coupon alone, so a cancellation takes back just what was booked.
    for (const auto& p : c.pagos) {
        Decimal v = p.second;
        if (troco.sinal() > 0) {
            const Decimal tira = troco < v ? troco : v;
            v -= tira;
            troco -= tira;
        }
        e.formasPagamento[p.first].total += s * v;
    }
}

void EmuladorQuattro::carregar()
{
    std::lock_guard trava(m_mutex);
    EstadoFiscalEmulado& e = estado();
    const QMap<QString, QString>& o = e.outros;
    m_etiqueta = o.value(quattroChave("Etiqueta")).toInt();
    m_ultimaEtiqueta = o.value(quattroChave("UltimaEtiqueta"), QStringLiteral("0000")).toLatin1();
    // The document is stored as a number, so reordering the values of Doc would change the meaning
    // of a saved state; the bounds bring a stray number back into 0 to 4.
    m_doc = Doc(qBound(0, o.value(quattroChave("Documento")).toInt(), 4));
    // An empty text is filled to one byte first, since at(0) needs one.
    m_arredonda = o.value(quattroChave("Arredonda"), QStringLiteral("S")).toLatin1().leftJustified(1, 'S').at(0);
    m_verao = o.value(quattroChave("Verao")) == QLatin1String("1");
    m_requerX = o.value(quattroChave("RequerX")) == QLatin1String("1");
    m_naoFiscal = Decimal::deTexto(o.value(quattroChave("NaoFiscal"), QStringLiteral("0")));
    m_ultimoCancelavel = o.value(quattroChave("UltimoCancelavel")) == QLatin1String("1");
    m_cupom = quattroCupomDe(o.value(quattroChave("Cupom")));
    m_ultimo = quattroCupomDe(o.value(quattroChave("Ultimo")));
    m_ultimoCheque.clear();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (it.key().startsWith(quattroChave("Cheque.")))
            m_ultimoCheque << it.value().toLatin1();
    // A new printer comes with a few entries in its tables.
    if (!o.contains(quattroChave("Tabelas"))) {
        // gravar() writes the "Tabelas" mark, so these entries are put in once, and just into a
        // table that is empty. Without the mark, a table emptied on purpose would be filled again
        // at the next start.
        if (e.aliquotas.isEmpty())
            e.aliquotas = {{1, {Decimal(18), false}}, {2, {Decimal(5), true}}, {3, {Decimal(12), false}}};
        if (e.formasPagamento.isEmpty())
            e.formasPagamento = {{1, {QStringLiteral("Dinheiro"), Decimal(), false}},
                                 {2, {QStringLiteral("Cartao"), Decimal(), true}},
                                 {3, {QStringLiteral("Cheque"), Decimal(), false}}};
        if (e.naoFiscais.isEmpty())
            e.naoFiscais = {{1, {QStringLiteral("-SANGRIA"), Decimal(), 0}}, {2, {QStringLiteral("+SUPRIMENTO"), Decimal(), 0}}};
    }
    gravar();
}

void EmuladorQuattro::gravar()
{
    // Callers such as atender() already hold m_mutex when it is locked again here, which needs a
    // recursive mutex. Just the map is filled; gravarEstado() is a separate step for the caller.
    std::lock_guard trava(m_mutex);
    QMap<QString, QString>& o = estado().outros;
    const auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    o.insert(quattroChave("Etiqueta"), QString::number(m_etiqueta));
    o.insert(quattroChave("UltimaEtiqueta"), QString::fromLatin1(m_ultimaEtiqueta));
    o.insert(quattroChave("Documento"), QString::number(int(m_doc)));
    o.insert(quattroChave("Arredonda"), QString(QLatin1Char(m_arredonda)));
    o.insert(quattroChave("Verao"), b(m_verao));
    o.insert(quattroChave("RequerX"), b(m_requerX));
    o.insert(quattroChave("NaoFiscal"), m_naoFiscal.paraTexto());
    o.insert(quattroChave("UltimoCancelavel"), b(m_ultimoCancelavel));
    o.insert(quattroChave("Tabelas"), QStringLiteral("1"));
    o.insert(quattroChave("Cupom"), quattroCupomTexto(m_cupom));
    o.insert(quattroChave("Ultimo"), quattroCupomTexto(m_ultimo));
    // One line a field, named by its command: a field holds no line break.
    for (const QByteArray& campo : m_ultimoCheque)
        o.insert(quattroChave("Cheque.") + QString::fromLatin1(campo.left(4)), QString::fromLatin1(campo));
}

}  // namespace ecfteste
