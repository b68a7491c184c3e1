/*
 * Plays a fiscal printer for driver tests: bytes from the line become commands, each command
 * changes a stored fiscal state, and a reply goes back. atender() is the hub: it records the
 * command, lets a scripted reply or the paper state step in, calls executar() for the rest, saves
 * and answers. The generation worked out from model and firmware decides which commands exist and
 * how their fields are laid out. A sale runs open, items, payments, close; only closing posts it
 * to the day's totals, and the closed receipt is kept for a later cancellation or linked receipt.
 * One mutex guards all of it.
 */
#include "EmuladorSweda.h"

#include <iterator>

namespace ecfteste {

// The names carry the printer's, so they meet no other emulator's in a unity build.
namespace {

using plat::Decimal;

// Digits as an amount of `casas` decimals ("000000000449", 2: 4.49).
Decimal swedaDeDigitos(const QByteArray& d, int casas)
{
    return Decimal::deMantissa(d.toLongLong(), casas);
}

// An amount as whole hundredths (or thousandths), zero-filled to `largura`.
QByteArray swedaDigitos(const Decimal& v, int casas, int largura)
{
    // The factor shifts the amount to whole units before rounding: 4.49 with 2 decimals becomes
    // 449, and with width 12 "000000000449". The sign is dropped, so a caller that needs it must
    // send it apart. A number longer than the width is not cut and would push later fields along.
    int fator = 1;
    for (int i = 0; i < casas; ++i)
        fator *= 10;
    const Decimal escalado = (v.sinal() < 0 ? -v : v) * Decimal(fator);
    return QByteArray::number(escalado.arredondado(0).parteInteira()).rightJustified(largura, '0');
}

QByteArray swedaCentavos(const Decimal& v, int largura = 12)
{
    return swedaDigitos(v, 2, largura);
}

// Unlike swedaDigitos(), this keeps the last digits when the number is too long, so a field never
// outgrows its place: 12345 in width 4 gives "2345", and a counter seems to start again from zero.
QByteArray swedaNum(int n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0').right(largura);
}

// The last argument of leftJustified() cuts longer text, so the result has exactly the width asked
// for and the fields after it stay in place.
QByteArray swedaTexto(const QString& t, int largura)
{
    return t.toLatin1().leftJustified(largura, ' ', true);
}

Decimal swedaMaior(const Decimal& a, const Decimal& b)
{
    return a < b ? b : a;
}

}  // namespace

// The receipt's adjustment is signed, negative for a discount, so it is simply the starting value.
// One item of 10.00 with 1.00 off and an adjustment of -0.50 gives 8.50. Cancelled items stay in
// the list but add nothing, neither their total nor their discount.
Decimal EmuladorSweda::Cupom::total() const
{
    Decimal t = ajuste;
    for (const Item& i : itens)
        if (!i.cancelado)
            t += i.total - i.desconto;
    return t;
}

// Sums what was handed over, change included, so it may exceed total(); fechar() takes the
// difference as the change.
Decimal EmuladorSweda::Cupom::pago() const
{
    Decimal t;
    for (const auto& p : pagos)
        t += p.second;
    return t;
}

EmuladorSweda::EmuladorSweda(int numeroCOM, const QString& arquivoEstado, char modelo, const QByteArray& firmware)
    : EmuladorECF(numeroCOM, arquivoEstado), m_modelo(modelo), m_firmware(firmware), m_versaoST("01.00.05    ")
{
    // The stored state is read before iniciar(), so that the first command already meets the
    // restored document, tables and tags.
    carregarSweda();
    iniciar();
}

EmuladorSweda::~EmuladorSweda()
{
    // Stopped here and not left to the base destructor, which runs when the members and overrides
    // of this class no longer exist.
    parar();
}

void EmuladorSweda::definirModelo(char modelo, const QByteArray& firmware, const QByteArray& versaoST)
{
    std::lock_guard trava(m_mutex);
    m_modelo = modelo;
    m_firmware = firmware;
    // Exactly 12 characters, because the "27H" reply places this text at position 28 in a layout
    // of fixed positions.
    m_versaoST = versaoST.leftJustified(12, ' ', true);
    gravarSweda();
}

char EmuladorSweda::modelo() const
{
    std::lock_guard trava(m_mutex);
    return m_modelo;
}

QByteArray EmuladorSweda::firmware() const
{
    std::lock_guard trava(m_mutex);
    return m_firmware;
}

// Most replies and parameter checks branch on this result. It takes the mutex although callers
// such as atender() and arredonda() hold it already, so the mutex has to be a recursive one. The
// enumerators are compared with < and >= elsewhere, which makes their order part of the contract.
EmuladorSweda::Geracao EmuladorSweda::geracao() const
{
    std::lock_guard trava(m_mutex);
    if (m_modelo >= 'G')
        return Geracao::ST;
    if (m_modelo == 'F')
        return Geracao::D;
    // The firmware in tenths: "1.1" is 11, "1.A" stands for 1.0; none reads as 0.3.
    QByteArray f = m_firmware.isEmpty() ? QByteArray("0.3") : m_firmware;
    if (f == "1.A")
        f = "1.0";
    const int ponto = int(f.indexOf('.'));
    // Only one digit after the point counts. "0.3" gives 3 and generation A, "1.0" and "1.1" give
    // 10 and 11 and generation B, "1.2" gives 12 and generation C.
    const int decimos = ponto < 0 ? f.toInt() * 10 : f.left(ponto).toInt() * 10 + f.mid(ponto + 1, 1).toInt();
    if (decimos < 10)
        return Geracao::A;
    return decimos <= 11 ? Geracao::B : Geracao::C;
}

// Decides how vender() brings quantity times price to cents: half to even when true, cut off when
// false. Within generation B the firmware matters, so "1.0" rounds while "1.1" truncates.
bool EmuladorSweda::arredonda() const
{
    std::lock_guard trava(m_mutex);
    const Geracao g = geracao();
    return g == Geracao::A || (g == Geracao::B && (m_firmware == "1.0" || m_firmware == "1.A"));
}

// The position, counted from 1, of the "!" in the "28" reply. status28() places the amounts, the
// clock and the flags relative to it, so a wrong number here moves nearly the whole reply.
int EmuladorSweda::posicaoExclamacao() const
{
    switch (geracao()) {
    case Geracao::A: return 42;
    case Geracao::B: return 45;
    case Geracao::C: return 47;
    case Geracao::D: return 49;
    case Geracao::ST: return 53;
    }
    return 45;
}

void EmuladorSweda::pollsImpressao(int n)
{
    std::lock_guard trava(m_mutex);
    // A negative count is taken as zero. The value is used after a printing command that was
    // accepted, unless a script sets its own busy polls for that command.
    m_pollsImpressao = qMax(n, 0);
}

// Returned by value under the lock, so the caller holds a copy that later commands do not change.
// Polls and commands answered by a script are in the list too.
QList<QByteArray> EmuladorSweda::comandos() const
{
    std::lock_guard trava(m_mutex);
    return m_comandos;
}

void EmuladorSweda::limparComandos()
{
    std::lock_guard trava(m_mutex);
    m_comandos.clear();
}

EmuladorSweda::Cupom EmuladorSweda::cupom() const
{
    std::lock_guard trava(m_mutex);
    return m_cupom;
}

// The day comes from the state's own clock, the same source as the time in the "28" reply, so the
// tests for a pending Z and the reported time agree.
QDate EmuladorSweda::hoje()
{
    return estado().agora().date();
}

// --- the line ------------------------------------------------------------------------------------

void EmuladorSweda::aoReceber(const QByteArray& bytes)
{
    std::lock_guard trava(m_mutex);
    // One delivery of bytes may complete several commands or none; they are carried out in order
    // of arrival, all under the same lock.
    for (const QByteArray& comando : m_quadros.receber(bytes, agoraMs()))
        atender(comando);
}

void EmuladorSweda::aoOcioso()
{
    std::lock_guard trava(m_mutex);
    m_quadros.ocioso(agoraMs());
}

// Order matters here: the command is recorded first, so a test sees it even when a script answers;
// then comes the paper check, then execution, then the saving, and the reply last, so the state is
// stored before the driver can act on the answer.
void EmuladorSweda::atender(const QByteArray& comando)
{
    m_comandos << comando;
    // Generation A polls with "271" as well as "23". A poll must not end the printing it asks
    // about, so these commands leave the busy count alone.
    const bool poll = comando == "23" || (comando == "271" && geracao() == Geracao::A);
    // A printer that takes another command has finished printing.
    if (!poll)
        ocupar(0);
    const auto roteiro = roteiroPara(comando);
    // A script that replaces the reply also replaces the execution: the command changes nothing in
    // the fiscal state and nothing is saved.
    if (roteiro && roteiro->substitui()) {
        responderComando(roteiro, {});
        return;
    }
    QByteArray r;
    const bool imprimindo = imprime(comando);
    // Without paper a printing command is turned away before executar(), so no counter or total
    // moves. The blank tag tells this apart from the paper-low reply, which carries the last tag.
    if (imprimindo && papel() == Papel::Acabou) {
        r = statusLinha('5', "    ");
    } else {
        // The tag before execution is kept because aceito() advances it. If the paper is low the
        // reply is no acceptance, and both tag fields go back, while the command's effect on the
        // receipt and the totals stands.
        const int etiqueta = m_etiqueta;
        const QByteArray ultima = m_ultimaEtiqueta;
        r = executar(comando);
        if (imprimindo && r.startsWith(".+")) {
            if (papel() == Papel::Pouco) {
                // It printed, and says the paper is running out instead of accepting; a driver
                // awaits no end of printing after a reply that is not an acceptance.
                m_etiqueta = etiqueta;
                m_ultimaEtiqueta = ultima;
                r = statusLinha('5', ultima);
            } else if (!(roteiro && roteiro->ocupado > 0)) {
                // Printing time is simulated only for an accepted command, and a busy count from
                // the script takes precedence over the general setting.
                ocupar(m_pollsImpressao);
            }
        }
    }
    // gravarSweda() copies the members into the state's map and gravarEstado() then stores that
    // state; the other way round the file would lag one command behind.
    gravarSweda();
    gravarEstado();
    responderComando(roteiro, r);
}

bool EmuladorSweda::imprime(const QByteArray& c)
{
    // Matched as prefixes, so "13" covers "13S", "13N" and "13|", and "19" covers both kinds of
    // non-fiscal opening. A command on this list is refused without paper and can be followed by
    // busy polls.
    static const char* const comandos[] = {"17", "01", "02", "03", "04", "05", "08", "10", "11", "12", "13", "14", "19", "53", "63"};
    for (const char* p : comandos)
        if (c.startsWith(p))
            return true;
    return false;
}

// --- replies --------------------------------------------------------------------------------------

QByteArray EmuladorSweda::aceito()
{
    // The tag runs from 0 to 9999 and then starts again: after 9999 comes "0000". It is kept so
    // that the "23" poll can name the last command accepted.
    m_etiqueta = (m_etiqueta + 1) % 10000;
    m_ultimaEtiqueta = swedaNum(m_etiqueta, 4);
    return ".+" + m_ultimaEtiqueta + "}";
}

// Builds a fixed-position reply. Positions count from 1 at the leading ".", and the head (".+",
// type, three-digit tag, code) fills the first seven, so data starts at 8. The length leaves out
// the closing "}". Fields are written in list order, a later one over an earlier one where they
// overlap, and a field beyond the end stretches the reply.
QByteArray EmuladorSweda::leitura(char tipo, char codigo, int comprimento, char enche,
                                  const QList<QPair<int, QByteArray>>& campos, const QByteArray& etiqueta)
{
    m_etiqueta = (m_etiqueta + 1) % 10000;
    QByteArray r = QByteArray(".+") + tipo + (etiqueta.isEmpty() ? swedaNum(m_etiqueta, 3) : etiqueta) + codigo;
    r = r.leftJustified(comprimento, enche);
    for (const auto& [posicao, valor] : campos) {
        if (r.size() < posicao - 1 + valor.size())
            r = r.leftJustified(posicao - 1 + valor.size(), enche);
        r.replace(posicao - 1, valor.size(), valor);
    }
    // For a reading the tag is the type letter and three digits, so the reply ".+C0121..." leaves
    // "C012" for the next "23" poll to report.
    m_ultimaEtiqueta = r.mid(2, 4);
    return r + "}";
}

QByteArray EmuladorSweda::recusa(const char* codigo, const char* texto)
{
    // A refusal takes no new tag: the counter and the last tag stay those of the last command that
    // got one.
    return QByteArray(".-") + codigo + texto + "}";
}

QByteArray EmuladorSweda::statusLinha(char terceiro, const QByteArray& etiqueta) const
{
    // The character passed in lands at position 6: "0" ready, "5" paper low or out, "6" still
    // printing. The tag is brought to four characters, so the length of the reply is constant.
    return QByteArray(".-P00") + terceiro + "00" + etiqueta.leftJustified(4, ' ', true) + "}";
}

// Fills a reply of zeros with fields around the "!". In generation B that stands at 45: item count
// at 7 to 9, letter, name and code at 10 to 20, subtotal at 21 to 32. Generation A has no item
// count, so its letter moves up to 7 and the subtotal begins at 18.
QByteArray EmuladorSweda::status28()
{
    const Geracao g = geracao();
    const int p = posicaoExclamacao();
    const EstadoFiscalEmulado& e = estado();
    const bool venda = m_doc == Doc::Venda;
    const Decimal subtotal = venda ? m_cupom.total() : Decimal();
    // Before payment starts the amount due is the whole subtotal; afterwards it is what remains,
    // held at zero when more was paid. With 10.00 due and 12.00 paid it reads 0.00, not -2.00.
    const Decimal devido = venda && m_cupom.pagamento ? swedaMaior(subtotal - m_cupom.pago(), Decimal()) : subtotal;
    char letra = m_letra;
    QByteArray nome = "        ", codigo = "00";
    if (venda) {
        letra = m_cupom.pagamento ? 'P' : 'V';
        nome = "VENDAS  ";
        // The code "08" marks a receipt in payment with nothing left to pay. A receipt with a
        // total of zero is left out, since it would look paid from the start.
        if (m_cupom.pagamento && devido.ehZero() && !subtotal.ehZero())
            codigo = "08";
    } else if (m_doc != Doc::Nenhum) {
        letra = 'N';
        nome = "N.FISCAL";
    }
    const int posLetra = g == Geracao::A ? 7 : 10;
    QList<QPair<int, QByteArray>> campos{
        {posLetra, QByteArray(1, letra) + nome + codigo},
        {p - 24, swedaCentavos(subtotal)},
        {p, "!"},
        {p + 1, e.agora().toString(QStringLiteral("ddMMyyHHmm")).toLatin1()},
        {p + 11, m_verao ? "S" : "N"},
        {p + 52, swedaCentavos(devido)},
        {p + 64, swedaCentavos(m_doc == Doc::NaoFiscal ? m_valorNaoFiscal : Decimal())},
        {p + 76, "N"},
        {p + 77, e.estado == estBloqueada ? "S" : (e.zPendente(hoje()) ? "F" : "N")},
    };
    // Cancelled items are counted too, so this is also the number of the last item sold, as
    // cancelarItem() understands it.
    if (g != Geracao::A)
        campos.prepend({7, swedaNum(int(m_cupom.itens.size()), 3)});
    m_etiqueta = (m_etiqueta + 1) % 10000;
    QByteArray r = ".+0" + swedaNum(m_etiqueta, 3);
    // The padding must come before the fields are placed: replace() then overwrites characters in
    // an existing text and every position holds.
    r = r.leftJustified(p + 77, '0');
    for (const auto& [posicao, valor] : campos)
        r.replace(posicao - 1, valor.size(), valor);
    m_ultimaEtiqueta = r.mid(2, 4);
    return r + "}";
}

QByteArray EmuladorSweda::leitura27(char codigo)
{
    const EstadoFiscalEmulado& e = estado();
    const Geracao g = geracao();
    // Lists the programmed rates by rising position, without gaps. The index built here ("T01",
    // "S02") is the key under which lancar() posts the sales of a rate, so both must spell it
    // alike.
    const auto aliquotas = [&e] {
        QList<QPair<QString, Decimal>> l;
        for (auto it = e.aliquotas.constBegin(); it != e.aliquotas.constEnd(); ++it) {
            const QString indice = QString(it->iss ? QLatin1Char('S') : QLatin1Char('T')) + QString::number(it.key()).rightJustified(2, QLatin1Char('0'));
            l << qMakePair(indice, e.totais.value(indice));
        }
        return l;
    };
    // Sixteen characters: a four-digit counter, then the total in cents.
    const auto entrada16 = [](int contador, const Decimal& total) { return swedaNum(contador, 4) + swedaCentavos(total); };
    QList<QPair<int, QByteArray>> campos;
    switch (codigo) {
    case '1':
        // Until the first sale opens a movement day, today's date is given in its place.
        campos = {{8, (e.diaMovimento.isValid() ? e.diaMovimento : hoje()).toString(QStringLiteral("ddMMyy")).toLatin1()},
                  {14, swedaNum(e.COO, 4)},
                  {20, swedaCentavos(e.grandeTotal, 17)},
                  {41, swedaNum(e.CRZ, 4)},
                  {45, swedaCentavos(e.vendaBruta)},
                  {61, swedaCentavos(e.cancelamentos)},
                  {93, swedaCentavos(e.descontos)},
                  {117, swedaNum(e.GNF, 4)},
                  {121, swedaNum(e.CCF, 4)},
                  {125, QByteArray(1, m_modelo)}};
        return leitura('C', '1', 125, '0', campos);
    case 'G':
        if (m_firmware.isEmpty())
            return recusa("0001", "^COMANDO INEXISTENTE");
        return leitura('C', 'G', 40, '0', {{8, "0001"}, {16, swedaNum(e.CRO, 4)}, {28, m_firmware.leftJustified(3, ' ', true)}});
    case 'H':
        if (g != Geracao::ST)
            return recusa("0001", "^COMANDO INEXISTENTE");
        return leitura('C', 'H', 82, '0',
                       {{8, "SW031100000000012345"}, {28, m_versaoST}, {49, swedaNum(e.GNF, 6)}, {55, "000000"},
                        {61, swedaNum(e.CCF, 6)}, {73, swedaNum(e.COO, 6)}, {79, "0000"}});
    case '3': {
        const auto l = aliquotas();
        campos = {{22, swedaCentavos(e.totais.value(QStringLiteral("I")))},
                  {34, swedaCentavos(e.totais.value(QStringLiteral("N")))},
                  {46, swedaCentavos(e.totais.value(QStringLiteral("F")))}};
        // The rates are spread over three readings: the first one here at 94, the next seven in
        // "274" and seven more in "275", 15 in all. An entry has 15 characters, the three of the
        // index and twelve of cents, hence the step of 15 there.
        if (!l.isEmpty())
            campos << qMakePair(94, l.at(0).first.toLatin1() + swedaCentavos(l.at(0).second));
        return leitura('C', '3', 127, '0', campos);
    }
    case '4':
    case '5': {
        const auto l = aliquotas();
        const int de = codigo == '4' ? 1 : 8;
        for (int i = 0; i < 7 && de + i < l.size(); ++i)
            campos << qMakePair(8 + 15 * i, l.at(de + i).first.toLatin1() + swedaCentavos(l.at(de + i).second));
        return leitura('C', codigo, 127, '0', campos);
    }
    case '6':
    case '7':
    case 'L': {
        // Twenty forms in three readings: 1 to 7 in "276", 8 to 10 in "277", 11 to 20 in "27L".
        // Empty positions read as zero, and the counters before the totals are sent as zero.
        QList<Decimal> formas;
        for (int i = 1; i <= 20; ++i)
            formas << e.formasPagamento.value(i).total;
        if (codigo == '6') {
            for (int i = 0; i < 7; ++i)
                campos << qMakePair(8 + 16 * i, entrada16(0, formas.at(i)));
        } else if (codigo == '7') {
            for (int i = 0; i < 3; ++i)
                campos << qMakePair(8 + 16 * i, entrada16(0, formas.at(7 + i)));
            // The change of the last receipt closed, as fechar() left it.
            campos << qMakePair(56, swedaCentavos(m_troco));
        } else {
            for (int i = 0; i < 10; ++i)
                campos << qMakePair(8 + 12 * i, swedaCentavos(formas.at(10 + i)));
        }
        // "277" is not answered yet: its second half, from position 88, carries the first two
        // non-fiscal totals, which the code below the switch appends to the same list.
        if (codigo == '7')
            break;
        return leitura('C', codigo, 127, '0', campos);
    }
    case 'K':
        for (int i = 0; i < 30; ++i)
            campos << qMakePair(8 + 4 * i, swedaNum(e.relatorios.value(i + 1).contador, 4));
        return leitura('C', 'K', 127, '0', campos);
    case 'F':
        // The ECF's number stands where the tag would.
        return leitura('C', 'F', 127, '0', {{12, swedaCentavos(e.acrescimos)}}, "001");
    default: break;
    }
    // The non-fiscal totals: "277" from position 88, then "278" to "27E", from the third receipt.
    static const QByteArray codigos = "789ABCDE";
    // The place of the letter in this string gives the block. Block 0 takes the first two entries
    // and later blocks seven each, so "279" is block 2 and starts at entry 2 + 7 = 9, counted from
    // 0. A code found neither here nor in the switch gets a reply of zeros.
    const qsizetype bloco = codigos.indexOf(codigo);
    if (bloco >= 0) {
        // Entries with a blank description are skipped and the rest close up, so a place in the
        // reply is not a position in the table.
        QList<EstadoFiscalEmulado::NaoFiscal> lista;
        for (auto it = e.naoFiscais.constBegin(); it != e.naoFiscais.constEnd(); ++it)
            if (it.key() >= 3 && !it->descricao.trimmed().isEmpty())
                lista << *it;
        const int primeiro = bloco == 0 ? 0 : 2 + 7 * int(bloco - 1);
        const int quantos = bloco == 0 ? 2 : (codigo == 'E' ? 6 : 7);
        const int de = bloco == 0 ? 88 : 8;
        for (int i = 0; i < quantos && primeiro + i < lista.size(); ++i)
            campos << qMakePair(de + 16 * i, entrada16(lista.at(primeiro + i).contador, lista.at(primeiro + i).total));
        // The oldest generation keeps its CRO at the end of "279".
        if (codigo == '9' && g == Geracao::A)
            campos = {{116, swedaNum(e.CRO, 4)}};
    }
    return leitura('C', codigo, 127, '0', campos);
}

QByteArray EmuladorSweda::leitura29(char codigo)
{
    const EstadoFiscalEmulado& e = estado();
    const Geracao g = geracao();
    QList<QPair<int, QByteArray>> campos;
    // The rate entries in position order, in the generation's width.
    const bool largas = g == Geracao::A;
    const auto aliquota = [&](int pos) {
        const auto it = e.aliquotas.constFind(pos);
        QByteArray entrada;
        if (it == e.aliquotas.constEnd())
            entrada = largas ? QByteArray(16, ' ') : QByteArray(7, ' ');
        else if (largas)
            entrada = (it->iss ? "S" : "T") + swedaNum(pos, 2) + "     " + swedaDigitos(it->valor, 2, 4) + "    ";
        else
            entrada = (it->iss ? "S" : "T") + swedaNum(pos, 2) + swedaDigitos(it->valor, 2, 4);
        return entrada;
    };
    const auto aliquotas = [&](int de, int ate) {
        QByteArray r;
        for (int i = de; i <= ate; ++i)
            r += aliquota(i);
        return r;
    };
    const auto forma = [&](int pos) { return e.formasPagamento.value(pos); };
    // Three answers: blank for a position with no form, "S" for a form that allows a linked
    // receipt, "N" for one that does not.
    const auto flag = [&](int pos) {
        const auto it = e.formasPagamento.constFind(pos);
        return it == e.formasPagamento.constEnd() ? QByteArray(" ") : QByteArray(it->vinculado ? "S" : "N");
    };
    const auto formaFlag = [&](int pos) { return flag(pos) + swedaTexto(forma(pos).descricao, 15); };
    const auto formas16 = [&](int de, int n) {
        QByteArray r;
        for (int i = 0; i < n; ++i)
            r += formaFlag(de + i);
        return r;
    };
    const auto relatorios = [&](int de, int n) {
        QByteArray r;
        for (int i = 0; i < n; ++i)
            r += swedaTexto(e.relatorios.value(de + i).descricao, 15);
        return r;
    };
    const auto naoFiscais = [&](int de, int n) {
        QByteArray r;
        for (int i = 0; i < n; ++i)
            r += swedaTexto(e.naoFiscais.value(de + i).descricao, 15);
        return r;
    };
    switch (codigo) {
    case '3': campos = {{49, aliquotas(1, 4)}}; break;
    case '4': campos = {{8, aliquotas(5, 11)}}; break;
    case '5':
        // Four rates come first, and their width decides where the forms begin: 8 + 4 x 7 = 36 for
        // the narrow entries, 8 + 4 x 16 = 72 for generation A.
        campos = {{8, aliquotas(12, 15)}};
        // From generation D on each flag stands right before its description, 16 characters
        // together. Earlier ones send the descriptions first and the flags after them: 36 + 3 x 15
        // = 81. The flags are added last because leitura() writes in list order.
        if (g >= Geracao::D) {
            campos << qMakePair(36, formas16(1, 3));
        } else {
            const int de = g == Geracao::A ? 72 : 36;
            for (int i = 0; i < 3; ++i)
                campos << qMakePair(de + 15 * i, swedaTexto(forma(1 + i).descricao, 15));
            // On the oldest generation the flags stand over the first description, where the
            // printer keeps them.
            for (int i = 0; i < 3; ++i)
                campos << qMakePair(81 + i, flag(1 + i));
        }
        break;
    case '6':
        if (g >= Geracao::D) {
            campos = {{8, formas16(4, 7)}};
        } else {
            for (int i = 0; i < 7; ++i) {
                campos << qMakePair(8 + 15 * i, swedaTexto(forma(4 + i).descricao, 15));
                // Seven descriptions of 15 from position 8 end at 112, so the flags start at 113.
                campos << qMakePair(113 + i, flag(4 + i));
            }
        }
        break;
    case 'Q':
    case 'R':
        if (g < Geracao::D)
            return recusa("0001", "^COMANDO INEXISTENTE");
        campos = {{8, codigo == 'Q' ? formas16(11, 6) : formas16(17, 4)}};
        break;
    case 'M':
    case 'N':
    case 'O':
    case 'P': {
        if (g != Geracao::ST)
            return recusa("0001", "^COMANDO INEXISTENTE");
        const int bloco = codigo - 'M';
        // Each letter covers eight reports, "M" 1 to 8, "N" 9 to 16 and so on, and "P" the last
        // six, 25 to 30.
        campos = {{8, relatorios(1 + 8 * bloco, codigo == 'P' ? 6 : 8)}};
        break;
    }
    case '7': campos = {{8, naoFiscais(1, 8)}}; break;
    case '8': campos = {{8, naoFiscais(9, 8)}}; break;
    case '9': campos = {{8, naoFiscais(17, g >= Geracao::B ? 8 : 4)}}; break;
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
        if (g < Geracao::B)
            return recusa("0001", "^COMANDO INEXISTENTE");
        const int bloco = codigo - 'A';
        campos = {{8, naoFiscais(25 + 8 * bloco, codigo == 'D' ? 4 : 8)}};
        break;
    }
    default: break;
    }
    return leitura('T', codigo, 127, ' ', campos);
}

// --- commands -------------------------------------------------------------------------------------

QByteArray EmuladorSweda::executar(const QByteArray& c)
{
    // The tests below run from top to bottom and mostly look at prefixes, so a longer prefix has
    // to stand before the shorter one that contains it: "1900" before "19". What matches nothing
    // is refused as an unknown command.
    EstadoFiscalEmulado& e = estado();
    if (c == "28")
        return status28();
    if (c == "23") {
        if (ocupado())
            return statusLinha('6', m_ultimaEtiqueta);
        if (papel() == Papel::Acabou)
            return statusLinha('5', "    ");
        QByteArray r = statusLinha(papel() == Papel::Pouco ? '5' : '0', m_ultimaEtiqueta);
        // Position 5: "0" a cheque in place, "3" none (once a test handles the cheque slot).
        if (m_chequeNoTeste)
            r[4] = m_cheque ? '0' : '3';
        return r;
    }
    if (c.size() == 3 && c.startsWith("27")) {
        if (c == "271" && geracao() == Geracao::A && ocupado())
            return statusLinha('6', m_ultimaEtiqueta);
        return leitura27(c.at(2));
    }
    if (c.size() == 3 && c.startsWith("29"))
        return leitura29(c.at(2));
    if (c.startsWith("17"))
        return abrir(c);
    if (c.startsWith("01"))
        return vender(c);
    if (c.startsWith("02"))
        return descontoItem(c);
    if (c.startsWith("03"))
        return ajustarSubtotal(c, true);
    if (c.startsWith("11"))
        return ajustarSubtotal(c, false);
    if (c.startsWith("04"))
        return cancelarItem(c);
    if (c == "630") {
        // Takes back the subtotal adjustment, discount or surcharge alike, and is refused once the
        // receipt has gone over to payment.
        if (m_doc != Doc::Venda || m_cupom.pagamento)
            return recusa("0011", "^CUPOM NAO ABERTO");
        m_cupom.ajuste = Decimal();
        return aceito();
    }
    if (c.startsWith("1900"))
        return vincular(c);
    if (c.startsWith("19"))
        return naoFiscal(c);
    if (c.startsWith("07"))
        return itemNaoFiscal(c);
    // Payments on a non-fiscal receipt opened by naoFiscal() are accepted and not recorded; its
    // amounts come from the items. A linked receipt has m_comprovante at 0, so there "10" goes on
    // to pagar(), which refuses it.
    if (c.startsWith("10") && m_comprovante > 0 && m_doc == Doc::NaoFiscal)
        return aceito();
    if (c.startsWith("10"))
        return pagar(c);
    if (c.startsWith("12"))
        return fechar(c);
    if (c == "05")
        return cancelar();
    if (c == "53") {
        if (geracao() != Geracao::ST)
            return recusa("0001", "^COMANDO INEXISTENTE");
        // Needed on the ST line before a receipt that had a linked one can be cancelled:
        // cancelar() refuses while ccd is set. This clears it and opens a non-fiscal document, so
        // "12" has to close that before "05" can succeed.
        if (m_doc != Doc::Nenhum || !m_ultimoCancelavel || !m_ultimo.ccd)
            return recusa("0016", "^CANCELAMENTO");
        m_ultimo.ccd = false;
        m_doc = Doc::NaoFiscal;
        m_valorNaoFiscal = Decimal();
        ++e.COO;
        ++e.GNF;
        return aceito();
    }
    if (c.startsWith("13S") || c == "13N") {
        if (m_doc != Doc::Nenhum)
            return recusa("0010", "^CUPOM ABERTO");
        ++e.COO;
        ++e.GNF;
        // "13S" leaves the report open for "080" text lines until "12" closes it; "13N" counts the
        // document and leaves nothing open. Either way the last receipt can no longer be
        // cancelled.
        if (c.startsWith("13S")) {
            m_doc = Doc::Relatorio;
            m_valorNaoFiscal = Decimal();
        }
        m_ultimoCancelavel = false;
        return aceito();
    }
    if (c.startsWith("14")) {
        if (m_doc != Doc::Nenhum)
            return recusa("0010", "^CUPOM ABERTO");
        // Each sale went on the grand total as it was closed: the Z keeps it as it stands.
        const Decimal gt = e.grandeTotal;
        e.reducaoZ(hoje());
        e.grandeTotal = gt;
        m_ultimoCancelavel = false;
        return aceito();
    }
    if (c.startsWith("080")) {
        if (m_doc != Doc::NaoFiscal && m_doc != Doc::Relatorio)
            return recusa("0011", "^CUPOM NAO ABERTO");
        return aceito();
    }
    if (c == "08" || c == "087" || c.startsWith("089"))
        return aceito();
    if (c == "++")
        return proximoBloco();
    if (c == "41") {
        // Drops the blocks still waiting, so a following "++" is refused until a new reading
        // starts.
        m_blocos.clear();
        m_lendo = false;
        return aceito();
    }
    // Commands of "15" or "16" shorter than ten characters, and "55" or "56" without the closing
    // "#", do not match and end up as unknown commands.
    if (c == "13|" || ((c.startsWith("15") || c.startsWith("16")) && c.size() >= 10) ||
        ((c.startsWith("55") || c.startsWith("56")) && c.endsWith('#')))
        return iniciarLeitura(c);
    if (c == "21" || c == "42")
        return aceito();
    if (c == "43" || (c == "22" && m_modelo == 'B'))
        return ".+G001}";
    if (c == "36S" || c == "36N") {
        m_verao = c == "36S";
        return aceito();
    }
    // Twelve digits are wanted after the code. The command is acknowledged without moving the
    // clock, which stays the state's.
    if (c.startsWith("35") && c.size() == 14 && SoDigitos(c.mid(2)))
        return aceito();
    if (c.startsWith("57") && c.size() == 86)
        return aceito();
    if (c.startsWith("44")) {
        if (m_chequeNoTeste && !m_cheque)
            return recusa("0002", "^PARAMETRO INVALIDO");
        return aceito();
    }
    if (c.startsWith("24")) {
        // "24", bank (3), amount (12), " ", note (120), "4", ddmmyyyy.
        if ((m_chequeNoTeste && !m_cheque) || c.size() != 2 + 3 + 12 + 1 + 120 + 1 + 8 || !SoDigitos(c.mid(2, 15)))
            return recusa("0002", "^PARAMETRO INVALIDO");
        m_ultimoCheque = c;
        return aceito();
    }
    if (c == "25")
        return aceito();
    if (c == "492") {
        if (geracao() != Geracao::ST)
            return recusa("0001", "^COMANDO INEXISTENTE");
        return ".{<34100123<0012345678>123456789012:}";
    }
    if (c.startsWith("33") || c.startsWith("39") || c.startsWith("32") || c.startsWith("38N"))
        return programar(c);
    return recusa("0001", "^COMANDO INEXISTENTE");
}

// Only possible with no document open and no Z outstanding. The first receipt of a day also fixes
// the movement date. Opening ends the chance to cancel the receipt before it.
QByteArray EmuladorSweda::abrir(const QByteArray& c)
{
    EstadoFiscalEmulado& e = estado();
    if (m_doc != Doc::Nenhum)
        return recusa("0010", "^CUPOM ABERTO");
    if (e.estado == estBloqueada || e.zPendente(hoje()))
        return recusa("0020", "^REDUCAO Z PENDENTE");
    // The consumer's document, 20 characters, after the oldest generation only.
    if (c.size() != 2 && (geracao() == Geracao::A || c.size() != 22))
        return recusa("0002", "^PARAMETRO INVALIDO");
    ++e.COO;
    ++e.CCF;
    if (!e.diaMovimento.isValid())
        e.diaMovimento = hoje();
    e.estado = estVenda;
    m_cupom = Cupom();
    m_cupom.aberto = true;
    m_doc = Doc::Venda;
    m_ultimoCancelavel = false;
    return aceito();
}

QByteArray EmuladorSweda::vender(const QByteArray& c)
{
    if (m_doc != Doc::Venda || m_cupom.pagamento)
        return recusa("0011", "^CUPOM NAO ABERTO");
    // "01", code (13), quantity (7, thousandths), unit price (9, thousandths), total (12, cents), "~",
    // description (23), rate (3), then the long description.
    if (c.size() < 70 || c.at(43) != '~')
        return recusa("0002", "^PARAMETRO INVALIDO");
    const QByteArray qtd = c.mid(15, 7), unitario = c.mid(22, 9), total = c.mid(31, 12);
    if (!SoDigitos(qtd) || !SoDigitos(unitario) || !SoDigitos(total))
        return recusa("0002", "^PARAMETRO INVALIDO");
    const QString aliquota = QString::fromLatin1(c.mid(67, 3)).trimmed();
    const EstadoFiscalEmulado& e = estado();
    bool conhecida = aliquota == QLatin1String("F") || aliquota == QLatin1String("I") || aliquota == QLatin1String("N") ||
                     aliquota == QLatin1String("FS1") || aliquota == QLatin1String("IS1") || aliquota == QLatin1String("NS1");
    if (!conhecida && aliquota.size() == 3 && (aliquota.at(0) == QLatin1Char('T') || aliquota.at(0) == QLatin1Char('S'))) {
        // An index such as "T01" must name a programmed position, and its letter must agree with
        // the kind of that rate: "S01" is refused when position 1 is not an ISS rate.
        const auto it = e.aliquotas.constFind(aliquota.mid(1).toInt());
        conhecida = it != e.aliquotas.constEnd() && it->iss == (aliquota.at(0) == QLatin1Char('S'));
    }
    // The printer works out the total itself and refuses the item if the driver's differs by a
    // cent. 0.500 at 0.110 is 0.055: 0.06 where arredonda() holds, 0.05 where it cuts.
    const Decimal produto = swedaDeDigitos(qtd, 3) * swedaDeDigitos(unitario, 3);
    const Decimal proprio =
        produto.arredondado(2, arredonda() ? Decimal::Arredondamento::MeioParaPar : Decimal::Arredondamento::Truncar);
    // The limit of 999 items fits the three digits that number an item in "04" and count them in
    // "28".
    if (!conhecida || swedaDeDigitos(qtd, 3).ehZero() || swedaDeDigitos(total, 2) != proprio || m_cupom.itens.size() >= 999)
        return recusa("0012", "^ITEM");
    m_cupom.itens << Item{aliquota, proprio, Decimal(), false};
    return aceito();
}

// Acts on the last item sold and on no other. Several discounts add up, but the item must keep a
// value above zero: on 10.00, after 4.00, a further 6.00 is refused and 5.99 accepted.
QByteArray EmuladorSweda::descontoItem(const QByteArray& c)
{
    if (m_doc != Doc::Venda || m_cupom.pagamento || m_cupom.itens.isEmpty() || m_cupom.itens.last().cancelado)
        return recusa("0011", "^CUPOM NAO ABERTO");
    // Below the fourth generation a label of 10 then the amount; from it "0000" then the amount.
    const bool novo = geracao() >= Geracao::D;
    const QByteArray valor = c.mid(novo ? 6 : 12);
    if (c.size() != (novo ? 18 : 24) || (novo && c.mid(2, 4) != "0000") || !SoDigitos(valor))
        return recusa("0002", "^PARAMETRO INVALIDO");
    Item& item = m_cupom.itens.last();
    const Decimal d = swedaDeDigitos(valor, 2);
    if (item.desconto + d >= item.total)
        return recusa("0012", "^ITEM");
    item.desconto += d;
    return aceito();
}

QByteArray EmuladorSweda::cancelarItem(const QByteArray& c)
{
    if (m_doc != Doc::Venda || m_cupom.pagamento)
        return recusa("0011", "^CUPOM NAO ABERTO");
    const QByteArray n = c.mid(2);
    if (n.size() != 3 || !SoDigitos(n))
        return recusa("0002", "^PARAMETRO INVALIDO");
    const int i = n.toInt();
    if (i < 1 || i > m_cupom.itens.size() || m_cupom.itens.at(i - 1).cancelado)
        return recusa("0012", "^ITEM");
    // The item is marked and not removed, so the numbers of the items after it do not change and a
    // second cancellation of the same one can be refused.
    m_cupom.itens[i - 1].cancelado = true;
    return aceito();
}

QByteArray EmuladorSweda::ajustarSubtotal(const QByteArray& c, bool desconto)
{
    // The test is for payments made, not for the payment phase, so an adjustment is still possible
    // after a bare "10" and no longer after the first amount.
    if (m_doc != Doc::Venda || !m_cupom.pagos.isEmpty())
        return recusa("0011", "^CUPOM NAO ABERTO");
    const Geracao g = geracao();
    // Both commands are checked by a literal prefix, a run of digits and a literal suffix that
    // differ by generation. The exact length is compared too, so a layout meant for another
    // generation is refused instead of being read at the wrong place.
    QByteArray prefixo, sufixo;
    int largura = 12;
    if (desconto) {
        const bool b11 = g == Geracao::B && m_firmware == "1.1";
        prefixo = g == Geracao::A || (g == Geracao::B && !b11) || g == Geracao::C ? "03        R$" : "030000";
        sufixo = g == Geracao::A || g == Geracao::ST ? "" : "S";
    } else {
        largura = 11;
        prefixo = g == Geracao::A ? "11530000" : "11510000";
        sufixo = g == Geracao::A ? "   N" : (g == Geracao::D ? "" : "S");
    }
    const QByteArray valor = c.mid(prefixo.size(), largura);
    if (!c.startsWith(prefixo) || c.size() != prefixo.size() + largura + sufixo.size() || !c.endsWith(sufixo) ||
        !SoDigitos(valor))
        return recusa("0002", "^PARAMETRO INVALIDO");
    const Decimal v = swedaDeDigitos(valor, 2);
    // A new adjustment replaces the old one, so the limit is the total without it. With items of
    // 20.00 and 5.00 already taken off, total() is 15.00 and the limit 20.00, and a new discount
    // of 16.00 passes.
    if (desconto && v >= m_cupom.total() - m_cupom.ajuste)
        return recusa("0002", "^PARAMETRO INVALIDO");
    m_cupom.ajuste = desconto ? -v : v;
    return aceito();
}

QByteArray EmuladorSweda::pagar(const QByteArray& c)
{
    if (m_doc != Doc::Venda)
        return recusa("0011", "^CUPOM NAO ABERTO");
    // The bare command opens the payment phase without an amount. From then on vender(),
    // descontoItem() and cancelarItem() refuse.
    if (c == "10") {
        m_cupom.pagamento = true;
        return aceito();
    }
    // "10", the form (2), the amount (12), then "{" and a note.
    const QByteArray forma = c.mid(2, 2), valor = c.mid(4, 12);
    if (c.size() < 16 || !SoDigitos(forma) || !SoDigitos(valor) || (c.size() > 16 && c.at(16) != '{'))
        return recusa("0002", "^PARAMETRO INVALIDO");
    const EstadoFiscalEmulado& e = estado();
    if (!e.formasPagamento.contains(forma.toInt()) || e.formasPagamento.value(forma.toInt()).descricao.trimmed().isEmpty())
        return recusa("0014", "^FORMA DE PAGAMENTO");
    const Decimal v = swedaDeDigitos(valor, 2);
    // Once the phase is open and the total is covered, further amounts are refused. The payment
    // that covers it may go over: 12.00 on a total of 10.00 is taken, and a second payment after
    // it is not.
    if (v.ehZero() || (m_cupom.pagamento && m_cupom.pago() >= m_cupom.total()))
        return recusa("0002", "^PARAMETRO INVALIDO");
    m_cupom.pagamento = true;
    m_cupom.pagos << qMakePair(forma.toInt(), v);
    return aceito();
}

QByteArray EmuladorSweda::fechar(const QByteArray& c)
{
    EstadoFiscalEmulado& e = estado();
    // "12", up to two "S"/"N" and the footer lines, each "0" and its columns.
    qsizetype i = 2;
    while (i < c.size() && i < 4 && (c.at(i) == 'S' || c.at(i) == 'N'))
        ++i;
    if (i < c.size() && c.at(i) != '0')
        return recusa("0002", "^PARAMETRO INVALIDO");
    // A non-fiscal document or report has nothing left to post at this point, because
    // itemNaoFiscal() adds each amount as it comes.
    if (m_doc == Doc::NaoFiscal || m_doc == Doc::Relatorio) {
        m_doc = Doc::Nenhum;
        m_comprovante = 0;
        m_valorNaoFiscal = Decimal();
        m_letra = 'C';
        return aceito();
    }
    if (m_doc != Doc::Venda)
        return recusa("0011", "^CUPOM NAO ABERTO");
    const Decimal total = m_cupom.total();
    // Covering the total is not enough: a receipt of zero also has to pass through the payment
    // phase, for which the bare "10" will do.
    if (!m_cupom.pagamento || m_cupom.pago() < total)
        return recusa("0015", "^PAGAMENTO INSUFICIENTE");
    m_troco = m_cupom.pago() - total;
    m_cupom.aberto = false;
    // Posted while m_cupom still holds the receipt; the copy in m_ultimo is what cancelar() and
    // vincular() work on after the reset.
    lancar(m_cupom, 1);
    m_ultimo = m_cupom;
    m_ultimoCancelavel = true;
    m_cupom = Cupom();
    m_doc = Doc::Nenhum;
    m_letra = 'C';
    e.estado = estLivre;
    return aceito();
}

// Has two cases. An open receipt was never posted, so its total only goes to the cancellations and
// no new COO is used. A closed one is posted again with the sign turned and takes a COO of its
// own; clearing the flag prevents a second cancellation.
QByteArray EmuladorSweda::cancelar()
{
    EstadoFiscalEmulado& e = estado();
    if (m_doc == Doc::Venda) {
        // The open receipt: cancelled on its own COO, nothing of it in the day's sales.
        e.cancelamentos += m_cupom.total();
        m_cupom = Cupom();
        m_doc = Doc::Nenhum;
        m_letra = 'E';
        e.estado = estLivre;
        return aceito();
    }
    if (m_doc != Doc::Nenhum || !m_ultimoCancelavel)
        return recusa("0016", "^CANCELAMENTO");
    if (geracao() == Geracao::ST && m_ultimo.ccd)
        return recusa("0037", "^ESTORNAR CCD");
    lancar(m_ultimo, -1);
    ++e.COO;
    m_ultimoCancelavel = false;
    m_letra = 'E';
    return aceito();
}

QByteArray EmuladorSweda::vincular(const QByteArray& c)
{
    EstadoFiscalEmulado& e = estado();
    if (m_doc != Doc::Nenhum)
        return recusa("0010", "^CUPOM ABERTO");
    // "1900", the receipt's COO (4, blank for the last), the form (2), and on the second, fourth and
    // ST generations 20 blanks and "01".
    const Geracao g = geracao();
    const bool extra = g == Geracao::B || g == Geracao::D || g == Geracao::ST;
    const QByteArray coo = c.mid(4, 4), forma = c.mid(8, 2);
    if (c.size() != (extra ? 32 : 10) || (extra && c.mid(10) != QByteArray(20, ' ') + "01") || !SoDigitos(forma) ||
        (coo != "    " && !SoDigitos(coo)))
        return recusa("0002", "^PARAMETRO INVALIDO");
    Decimal valor;
    bool achou = false;
    // Payments in the same form are added up: 5.00 and 7.00 in form 2 make a linked receipt of
    // 12.00. The COO in the command is checked for its shape, while the payments looked up are
    // those of the last receipt closed.
    for (const auto& p : m_ultimo.pagos)
        if (p.first == forma.toInt()) {
            valor += p.second;
            achou = true;
        }
    if (!m_ultimoCancelavel || !achou)
        return recusa("0014", "^FORMA DE PAGAMENTO");
    ++e.COO;
    ++e.GNF;
    m_doc = Doc::NaoFiscal;
    m_valorNaoFiscal = valor;
    if (g == Geracao::ST)
        m_ultimo.ccd = true;
    return aceito();
}

QByteArray EmuladorSweda::programar(const QByteArray& c)
{
    EstadoFiscalEmulado& e = estado();
    const Geracao g = geracao();
    // Tables change only between documents, so a form or rate in use by an open receipt cannot
    // vanish under it.
    if (m_doc != Doc::Nenhum)
        return recusa("0010", "^CUPOM ABERTO");
    if (c.startsWith("33")) {
        // "33", "T" or "S", the position (2), the rate in hundredths (4).
        const QByteArray pos = c.mid(3, 2), taxa = c.mid(5);
        if (c.size() != 9 || (c.at(2) != 'T' && c.at(2) != 'S') || !SoDigitos(pos) || !SoDigitos(taxa))
            return recusa("0002", "^PARAMETRO INVALIDO");
        const int p = pos.toInt();
        // A programmed position cannot be overwritten. The limit of 15 matches what "293", "294"
        // and "295" report: 4, 7 and 4 rates.
        if (p < 1 || p > 15 || e.aliquotas.contains(p))
            return recusa("0021", "^TABELA");
        e.aliquotas.insert(p, {swedaDeDigitos(taxa, 2), c.at(2) == 'S'});
        return aceito();
    }
    if (c.startsWith("39")) {
        // The ST line appends one flagged entry; the third and fourth generations take the whole
        // table of flagged entries; the older ones append entries without a flag.
        const QByteArray t = c.mid(2);
        const bool comFlag = g >= Geracao::C;
        const int largura = comFlag ? 16 : 15;
        const int maximo = g >= Geracao::D ? 20 : 10;
        if (t.isEmpty() || t.size() % largura != 0 || (g == Geracao::ST && t.size() != largura))
            return recusa("0002", "^PARAMETRO INVALIDO");
        // Entries are checked and gathered here and the new table is built aside, so a refusal at
        // any later step leaves the current table as it was.
        QList<EstadoFiscalEmulado::FormaPagamento> novas;
        for (qsizetype i = 0; i < t.size(); i += largura) {
            const QByteArray entrada = t.mid(i, largura);
            if (comFlag && entrada.at(0) != 'S' && entrada.at(0) != 'N')
                return recusa("0002", "^PARAMETRO INVALIDO");
            const QString descricao = QString::fromLatin1(entrada.mid(comFlag ? 1 : 0)).trimmed();
            if (descricao.isEmpty())
                return recusa("0002", "^PARAMETRO INVALIDO");
            // Where the generation has no flag column, the form is entered as one that allows a
            // linked receipt.
            novas << EstadoFiscalEmulado::FormaPagamento{descricao, Decimal(), !comFlag || entrada.at(0) == 'S'};
        }
        QMap<int, EstadoFiscalEmulado::FormaPagamento> tabela;
        if (g == Geracao::C || g == Geracao::D) {
            // A form keeps its day's total under its new position.
            for (int i = 0; i < novas.size(); ++i) {
                for (const auto& antiga : e.formasPagamento)
                    if (antiga.descricao.trimmed() == novas[i].descricao)
                        novas[i].total = antiga.total;
                tabela.insert(i + 1, novas[i]);
            }
        } else {
            tabela = e.formasPagamento;
            // Appending goes after the highest position in use and does not fill gaps below it.
            for (const auto& f : novas)
                tabela.insert(tabela.isEmpty() ? 1 : tabela.lastKey() + 1, f);
        }
        if (tabela.size() > maximo)
            return recusa("0021", "^TABELA");
        e.formasPagamento = tabela;
        return aceito();
    }
    if (c.startsWith("32")) {
        if (g != Geracao::ST)
            return recusa("0001", "^COMANDO INEXISTENTE");
        const QString descricao = QString::fromLatin1(c.mid(2)).trimmed();
        if (c.size() != 17 || descricao.isEmpty())
            return recusa("0002", "^PARAMETRO INVALIDO");
        for (const auto& r : e.relatorios)
            if (r.descricao.trimmed().compare(descricao, Qt::CaseInsensitive) == 0)
                return recusa("0021", "^TABELA");
        // The search starts at 2, so position 1 is not handed out. The lowest free one is taken,
        // up to the 30 that the readings show.
        for (int i = 2; i <= 30; ++i)
            if (!e.relatorios.contains(i)) {
                e.relatorios.insert(i, {descricao, 0});
                return aceito();
            }
        return recusa("0021", "^TABELA");
    }
    // "38N" and entries of 15: a sign ("&", "+", "-") and the description. Below the ST line the
    // entries take the places from the third on; the ST line appends one.
    const QByteArray t = c.mid(3);
    const int maximo = g >= Geracao::B ? 50 : 20;
    if (t.isEmpty() || t.size() % 15 != 0 || (g == Geracao::ST && t.size() != 15))
        return recusa("0002", "^PARAMETRO INVALIDO");
    QList<QString> novas;
    for (qsizetype i = 0; i < t.size(); i += 15) {
        const QByteArray entrada = t.mid(i, 15);
        if (!QByteArray("&+-").contains(entrada.at(0)) || entrada.mid(1).trimmed().isEmpty())
            return recusa("0002", "^PARAMETRO INVALIDO");
        // The sign stays part of the stored description, as in "+RECEBIMENTO".
        novas << QString::fromLatin1(entrada).trimmed();
    }
    QMap<int, EstadoFiscalEmulado::NaoFiscal> tabela;
    if (g == Geracao::ST) {
        tabela = e.naoFiscais;
        int p = 3;
        while (tabela.contains(p))
            ++p;
        tabela.insert(p, {novas.first(), Decimal(), 0});
    } else {
        // Places 1 and 2 are carried over untouched and the rest is rebuilt from the command. An
        // entry whose description was there before brings its total and counter to its new place;
        // an unlisted one is dropped.
        for (auto it = e.naoFiscais.constBegin(); it != e.naoFiscais.constEnd(); ++it)
            if (it.key() < 3)
                tabela.insert(it.key(), *it);
        for (int i = 0; i < novas.size(); ++i) {
            EstadoFiscalEmulado::NaoFiscal n{novas[i], Decimal(), 0};
            for (const auto& antiga : e.naoFiscais)
                if (antiga.descricao == novas[i])
                    n = antiga;
            tabela.insert(3 + i, n);
        }
    }
    // The highest place is compared, not the number of entries, since there may be gaps. At least
    // one entry was inserted above, so lastKey() has a key to return.
    if (tabela.lastKey() > maximo)
        return recusa("0021", "^TABELA");
    e.naoFiscais = tabela;
    return aceito();
}

// --- the day's totals ---------------------------------------------------------------------------

void EmuladorSweda::lancar(const Cupom& c, int sinal)
{
    EstadoFiscalEmulado& e = estado();
    const Decimal s(sinal);
    Decimal bruto, descontos;
    for (const Item& i : c.itens) {
        if (i.cancelado)
            continue;
        e.totais[i.aliquota] += s * (i.total - i.desconto);
        bruto += i.total;
        descontos += i.desconto;
    }
    // The change comes out of the last form paid.
    Decimal troco = c.pago() - c.total();
    for (qsizetype k = c.pagos.size() - 1; k >= 0; --k) {
        Decimal v = c.pagos.at(k).second;
        if (troco.sinal() > 0) {
            const Decimal tirado = v < troco ? v : troco;
            v -= tirado;
            troco -= tirado;
        }
        e.formasPagamento[c.pagos.at(k).first].total += s * v;
    }
    // A cancellation lowers the rate and form totals but not gross sales or the grand total; the
    // receipt's net total is added to the cancellations.
    if (sinal > 0) {
        e.vendaBruta += bruto;
        e.grandeTotal += bruto;
        e.descontos += descontos + (c.ajuste.sinal() < 0 ? -c.ajuste : Decimal());
        e.acrescimos += c.ajuste.sinal() > 0 ? c.ajuste : Decimal();
    } else {
        e.cancelamentos += c.total();
    }
}

// --- the state file -----------------------------------------------------------------------------

namespace {

QString swedaChave(const char* n)
{
    return QStringLiteral("Sweda.") + QLatin1String(n);
}

void swedaGravarCupom(QMap<QString, QString>& o, const QString& prefixo, const EmuladorSweda::Cupom& c)
{
    // The old item and payment keys go first, or a shorter receipt would inherit the tail of a
    // longer one. The dot in the prefix confines this to the sub-keys, and erase() returns the
    // next iterator, so the loop must not advance by itself there.
    for (auto it = o.begin(); it != o.end();)
        it = it.key().startsWith(prefixo + QLatin1Char('.')) ? o.erase(it) : std::next(it);
    const auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    o.insert(prefixo, b(c.aberto) + QLatin1Char(';') + b(c.pagamento) + QLatin1Char(';') + c.ajuste.paraTexto() +
                          QLatin1Char(';') + b(c.ccd));
    for (qsizetype i = 0; i < c.itens.size(); ++i) {
        const auto& it = c.itens.at(i);
        // Zero-filled so that text order is number order: without it "10" would sort before "2"
        // and the items would come back shuffled.
        o.insert(prefixo + QStringLiteral(".Item.") + QString::number(i + 1).rightJustified(3, QLatin1Char('0')),
                 it.aliquota + QLatin1Char(';') + it.total.paraTexto() + QLatin1Char(';') + it.desconto.paraTexto() +
                     QLatin1Char(';') + b(it.cancelado));
    }
    for (qsizetype i = 0; i < c.pagos.size(); ++i)
        o.insert(prefixo + QStringLiteral(".Pago.") + QString::number(i + 1).rightJustified(2, QLatin1Char('0')),
                 QString::number(c.pagos.at(i).first) + QLatin1Char(';') + c.pagos.at(i).second.paraTexto());
}

EmuladorSweda::Cupom swedaLerCupom(const QMap<QString, QString>& o, const QString& prefixo)
{
    EmuladorSweda::Cupom c;
    const QStringList cab = o.value(prefixo).split(QLatin1Char(';'));
    // A missing header, as in a new state file, leaves the defaults. Entries with another number
    // of fields are passed over in the same way.
    if (cab.size() == 4) {
        c.aberto = cab[0] == QLatin1String("1");
        c.pagamento = cab[1] == QLatin1String("1");
        c.ajuste = Decimal::deTexto(cab[2]);
        c.ccd = cab[3] == QLatin1String("1");
    }
    // The map keeps the keys in order, and the numbers are zero-filled.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const QStringList v = it.value().split(QLatin1Char(';'));
        if (it.key().startsWith(prefixo + QStringLiteral(".Item.")) && v.size() == 4)
            c.itens << EmuladorSweda::Item{v[0], Decimal::deTexto(v[1]), Decimal::deTexto(v[2]), v[3] == QLatin1String("1")};
        else if (it.key().startsWith(prefixo + QStringLiteral(".Pago.")) && v.size() == 2)
            c.pagos << qMakePair(v[0].toInt(), Decimal::deTexto(v[1]));
    }
    return c;
}

}  // namespace

void EmuladorSweda::carregarSweda()
{
    std::lock_guard trava(m_mutex);
    EstadoFiscalEmulado& e = estado();
    const QMap<QString, QString>& o = e.outros;
    // A stored model wins over the one given to the constructor, along with its firmware and ST
    // version.
    if (o.contains(swedaChave("Modelo"))) {
        m_modelo = o.value(swedaChave("Modelo")).toLatin1().leftJustified(1, 'C').at(0);
        m_firmware = o.value(swedaChave("Firmware")).toLatin1();
        m_versaoST = o.value(swedaChave("VersaoST")).toLatin1().leftJustified(12, ' ', true);
    }
    m_etiqueta = o.value(swedaChave("Etiqueta")).toInt();
    m_ultimaEtiqueta = o.value(swedaChave("UltimaEtiqueta")).toLatin1();
    // The number is held between 0 and 3 before the cast, so a damaged entry cannot produce a
    // value outside the range.
    m_doc = Doc(qBound(0, o.value(swedaChave("Documento")).toInt(), 3));
    m_letra = o.value(swedaChave("Letra"), QStringLiteral("C")).toLatin1().leftJustified(1, 'C').at(0);
    m_valorNaoFiscal = Decimal::deTexto(o.value(swedaChave("ValorNaoFiscal"), QStringLiteral("0")));
    m_troco = Decimal::deTexto(o.value(swedaChave("Troco"), QStringLiteral("0")));
    m_ultimoCancelavel = o.value(swedaChave("UltimoCancelavel")) == QLatin1String("1");
    m_cupom = swedaLerCupom(o, swedaChave("Cupom"));
    m_ultimo = swedaLerCupom(o, swedaChave("Ultimo"));
    // A new printer comes with a few entries in its tables.
    if (!o.contains(swedaChave("Tabelas"))) {
        // Done once per state file: gravarSweda() sets the marker "Tabelas", so a table emptied
        // later stays empty. Tables that already have entries are left as they are.
        if (e.aliquotas.isEmpty())
            e.aliquotas = {{1, {Decimal(18), false}}, {2, {Decimal(5), true}}, {3, {Decimal(12), false}}};
        if (e.formasPagamento.isEmpty())
            e.formasPagamento = {{1, {QStringLiteral("Dinheiro"), Decimal(), false}},
                                 {2, {QStringLiteral("Cartao"), Decimal(), true}},
                                 {3, {QStringLiteral("Cheque"), Decimal(), false}}};
        if (e.relatorios.isEmpty())
            e.relatorios = {{1, {QStringLiteral("Geral"), 0}}};
        if (e.naoFiscais.isEmpty())
            e.naoFiscais = {{1, {QStringLiteral("-SANGRIA"), Decimal(), 0}},
                            {2, {QStringLiteral("+SUPRIMENTO"), Decimal(), 0}},
                            {3, {QStringLiteral("+RECEBIMENTO"), Decimal(), 0}}};
    }
    gravarSweda();
}

// Writes the members into the state's map, not to disk. carregarSweda() reads the same keys in the
// same format, so a member added to one has to be added to the other.
void EmuladorSweda::gravarSweda()
{
    std::lock_guard trava(m_mutex);
    QMap<QString, QString>& o = estado().outros;
    o.insert(swedaChave("Modelo"), QString(QLatin1Char(m_modelo)));
    o.insert(swedaChave("Firmware"), QString::fromLatin1(m_firmware));
    o.insert(swedaChave("VersaoST"), QString::fromLatin1(m_versaoST));
    o.insert(swedaChave("Etiqueta"), QString::number(m_etiqueta));
    o.insert(swedaChave("UltimaEtiqueta"), QString::fromLatin1(m_ultimaEtiqueta));
    o.insert(swedaChave("Documento"), QString::number(int(m_doc)));
    o.insert(swedaChave("Letra"), QString(QLatin1Char(m_letra)));
    o.insert(swedaChave("ValorNaoFiscal"), m_valorNaoFiscal.paraTexto());
    o.insert(swedaChave("Troco"), m_troco.paraTexto());
    o.insert(swedaChave("UltimoCancelavel"), m_ultimoCancelavel ? QStringLiteral("1") : QStringLiteral("0"));
    o.insert(swedaChave("Tabelas"), QStringLiteral("1"));
    swedaGravarCupom(o, swedaChave("Cupom"), m_cupom);
    swedaGravarCupom(o, swedaChave("Ultimo"), m_ultimo);
}

}  // namespace ecfteste

namespace ecfteste {

// --- non-fiscal receipts, readings, cheque ---------------------------------------------------------

// A receipt's index as the commands give it: "A " and "B " the first two of the table, "01" the
// third and so on; 0 for anything else.
int EmuladorSweda::posicaoNaoFiscal(const QByteArray& indice)
{
    if (indice == "A ")
        return 1;
    if (indice == "B ")
        return 2;
    // "01" gives 3, because the first two places belong to the letters. "00" and malformed text
    // give 0, which the callers then fail to find in the table.
    return indice.size() == 2 && SoDigitos(indice) && indice.toInt() > 0 ? indice.toInt() + 2 : 0;
}

QByteArray EmuladorSweda::naoFiscal(const QByteArray& c)
{
    EstadoFiscalEmulado& e = estado();
    if (m_doc != Doc::Nenhum)
        return recusa("0010", "^CUPOM ABERTO");
    const int posicao = posicaoNaoFiscal(c.mid(2));
    if (c.size() != 4 || !e.naoFiscais.contains(posicao))
        return recusa("0002", "^PARAMETRO INVALIDO");
    if (e.estado == estBloqueada || e.zPendente(hoje()))
        return recusa("0020", "^REDUCAO Z PENDENTE");
    ++e.COO;
    ++e.GNF;
    m_doc = Doc::NaoFiscal;
    // A value above zero marks a receipt that takes items and payments. Linked receipts leave it
    // at 0, and fechar() resets it.
    m_comprovante = posicao;
    m_valorNaoFiscal = Decimal();
    m_ultimoCancelavel = false;
    return aceito();
}

QByteArray EmuladorSweda::itemNaoFiscal(const QByteArray& c)
{
    EstadoFiscalEmulado& e = estado();
    // Both conditions are needed: a linked receipt is also a non-fiscal document but accepts no
    // items.
    if (m_doc != Doc::NaoFiscal || m_comprovante == 0)
        return recusa("0011", "^CUPOM NAO ABERTO");
    // "07", the receipt's index (2), the amount (12) and, above the oldest generation, 40 blanks.
    const bool brancos = geracao() != Geracao::A;
    const int posicao = posicaoNaoFiscal(c.mid(2, 2));
    const QByteArray valor = c.mid(4, 12);
    if (c.size() != (brancos ? 56 : 16) || !SoDigitos(valor) || (brancos && c.mid(16) != QByteArray(40, ' ')) ||
        !e.naoFiscais.contains(posicao))
        return recusa("0002", "^PARAMETRO INVALIDO");
    const Decimal v = swedaDeDigitos(valor, 2);
    m_valorNaoFiscal += v;
    EstadoFiscalEmulado::NaoFiscal& nf = e.naoFiscais[posicao];
    // The amount and the count go to the table at once, under the index named in the item, which
    // need not be the one the receipt was opened with.
    nf.total += v;
    ++nf.contador;
    return aceito();
}

QByteArray EmuladorSweda::iniciarLeitura(const QByteArray& c)
{
    EstadoFiscalEmulado& e = estado();
    const bool mfd = c.startsWith("55") || c.startsWith("56") || c == "13|";
    if (mfd && geracao() != Geracao::ST)
        return recusa("0001", "^COMANDO INEXISTENTE");
    // Without a "|" or a final "#" the reading is printed: it needs a free printer and uses up a
    // COO. With one of them it goes over the line in blocks and changes no counter but the tag.
    if (!c.contains('|') && !c.endsWith('#')) {
        // The printed reading.
        if (m_doc != Doc::Nenhum)
            return recusa("0010", "^CUPOM ABERTO");
        ++e.COO;
        return aceito();
    }
    QList<QByteArray> linhas;
    if (c == "13|")
        linhas << "LEITURA X";
    else if (mfd)
        linhas << "LEITURA DA MFD";
    else
        linhas << "LEITURA DA MEMORIA FISCAL";
    linhas << "COO: " + swedaNum(e.COO, 6) << "CRZ: " + swedaNum(e.CRZ, 4) << "GT: " + swedaCentavos(e.grandeTotal);
    for (int i = 1; i <= m_linhasExtras; ++i)
        linhas << "LINHA " + swedaNum(i, 6);
    // Replaces whatever an unfinished reading had left. The first block is the reply to this
    // command, and the driver fetches the others with "++".
    m_blocos = linhas;
    m_lendo = true;
    return proximoBloco();
}

QByteArray EmuladorSweda::proximoBloco()
{
    if (!m_lendo)
        return recusa("0001", "^COMANDO INEXISTENTE");
    // The end mark is sent once, after the last block; it closes the reading, so one more "++" is
    // refused.
    if (m_blocos.isEmpty()) {
        m_lendo = false;
        return ".]}";
    }
    // Each block takes the next tag as it goes.
    m_etiqueta = (m_etiqueta + 1) % 10000;
    return ".+" + swedaNum(m_etiqueta, 4) + m_blocos.takeFirst() + "}";
}

void EmuladorSweda::inserirCheque(bool inserido)
{
    std::lock_guard trava(m_mutex);
    // From the first call on, the cheque commands depend on the slot and the "23" poll reports it.
    // Until then "44" and "24" go through without a cheque in place.
    m_chequeNoTeste = true;
    m_cheque = inserido;
}

bool EmuladorSweda::chequeInserido() const
{
    std::lock_guard trava(m_mutex);
    return m_cheque;
}

void EmuladorSweda::linhasExtrasLeitura(int n)
{
    std::lock_guard trava(m_mutex);
    // Lengthens the readings sent in blocks, so a test can make the driver fetch many; zero or
    // less adds no line.
    m_linhasExtras = n;
}

QByteArray EmuladorSweda::ultimoCheque() const
{
    std::lock_guard trava(m_mutex);
    return m_ultimoCheque;
}

bool EmuladorSweda::horarioVerao() const
{
    std::lock_guard trava(m_mutex);
    return m_verao;
}

}  // namespace ecfteste
