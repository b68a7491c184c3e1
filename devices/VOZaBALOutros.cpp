/*
 * Holds scale drivers that differ from the generic one in where the weight stands in the reply,
 * and in some cases in what is sent or how the port is read. LePeso, inherited or overridden,
 * leads to LeSerial and from there to InterpretarRepostaPeso, which returns kilograms or a balPeso
 * code. Where LePeso goes through AguardarRespostaPeso, an unstable answer is what causes another
 * round, so the code a driver picks for an unreadable reply also decides whether it is read again.
 * Positions given to Copiar, CaracterEm and pos count from 1, those given to QByteArray methods
 * from 0.
 */
#include "VOZaBALOutros.h"

#include "VOZaDevice.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr char SOH = '\x01';
constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr char ENQ = '\x05';
constexpr char LF = '\n';
constexpr char CR = '\r';

using D = plat::Decimal;

// The weight-text rule with the model's own answer for a text that is no number: "I", "N" and
// (unless the model has no overweight code) "S" give their codes, anything else `outro`.
D textoParaPeso(const QByteArray& texto, int divisor, int outro, bool sobrecarga = true)
{
    D peso;
    if (TVOZaBALClass::LerNumeroPeso(texto, divisor, peso))
        return TVOZaBALClass::PesoOuNegativo(peso);
    const QByteArray t = TVOZaBALClass::Aparar(texto);
    switch (t.isEmpty() ? ' ' : t[0]) {
    case 'I':
        return balPesoInstavel;
    case 'N':
        return balPesoNegativo;
    case 'S':
        return sobrecarga ? D(balPesoSobrecarga) : D(outro);
    default:
        return outro;
    }
}

// A decimal number after the separators are made ".", no divisor; false when it is none.
bool decimalNormalizado(const QByteArray& texto, D& valor)
{
    // "1,250" gives 1.25, but "1250" gives 1250: without a separator the digits are taken as whole
    // units.
    return TVOZaBALClass::LerDecimal(TVOZaBALClass::NormalizarSeparadores(texto), valor);
}

// Optional sign and digits only.
bool inteiro(const QByteArray& texto, D& valor)
{
    const QByteArray t = TVOZaBALClass::Aparar(texto);
    // Separators are refused here because LerDecimal would accept a point. "000125" passes and
    // gives 125.
    if (t.isEmpty() || t.contains('.') || t.contains(','))
        return false;
    return TVOZaBALClass::LerDecimal(t, valor);
}

// The 1-based position of the first `agulha`, 0 when absent.
int pos(const QByteArray& texto, const QByteArray& agulha, int de = 1)
{
    // The added 1 turns indexOf's -1 into 0, so a result of 0 can be tested as "absent". A start
    // below 1 searches from the first byte.
    return int(texto.indexOf(agulha, qMax(de, 1) - 1)) + 1;
}

int pos(const QByteArray& texto, char c, int de = 1)
{
    return int(texto.indexOf(c, qMax(de, 1) - 1)) + 1;
}

// The lines of a text as a line list sees them: CR, LF or CR LF end a line.
QList<QByteArray> linhas(const QByteArray& texto)
{
    QList<QByteArray> r;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] != CR && texto[i] != LF)
            continue;
        // Empty lines are kept: a reply that starts with CR LF has an empty first line, and its
        // data is the second.
        r << texto.mid(inicio, i - inicio);
        // Skips the LF of a CR LF pair, which would otherwise add an empty line and shift the line
        // numbers callers rely on.
        if (texto[i] == CR && i + 1 < texto.size() && texto[i + 1] == LF)
            ++i;
        inicio = i + 1;
    }
    // A last line without an end is kept, while a text that closes with a line end gets no empty
    // line after it.
    if (inicio < texto.size())
        r << texto.mid(inicio);
    return r;
}

}  // namespace

// --- Toledo 2090 -------------------------------------------------------------------------------------

TVOZaBALToledo2090::TVOZaBALToledo2090(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Toledo 2090");
}

void TVOZaBALToledo2090::SolicitarPeso()
{
    // Unlike the base request, this one does not discard pending input before ENQ.
    GravaLogEnvio(QByteArray(1, ENQ));
    fpDevice->EnviaByte(quint8(ENQ));
}

D TVOZaBALToledo2090::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    const QList<QByteArray> l = linhas(aResposta);
    // The second line is the one read, since the first may have begun in the middle of a frame.
    // With fewer than two lines the answer is -9.
    if (l.size() < 2)
        return balPesoErroLeitura;
    const QByteArray& linha = l[1];
    // STX may stand first or second, and only lines of 16 or 17 bytes are accepted, because the
    // fixed positions below depend on that shape.
    if ((CaracterEm(linha, 1) != STX && CaracterEm(linha, 2) != STX) || (linha.size() != 16 && linha.size() != 17))
        return balPesoErroLeitura;
    const QByteArray texto = Aparar(Copiar(linha, 5, 7));
    D peso;
    // The line length picks the divisor for a weight without a separator: "0001250" is 1.25 in a
    // line of 16 bytes and 12.5 in one of 17.
    if (texto.isEmpty() || !LerNumeroPeso(texto, linha.size() == 16 ? 1000 : 100, peso))
        return balPesoErroLeitura;
    // Looked at after the number, so a line whose weight field cannot be read gives -9 even when
    // it carries the "s".
    if (CaracterEm(linha, 3) == 's')
        return balPesoSobrecarga;
    // The sign stands apart from the digits. Turning the weight negative lets PesoOuNegativo
    // answer -2 for it.
    if (CaracterEm(linha, 3) == 'r')
        peso = -peso;
    return PesoOuNegativo(peso);
}

// --- Toledo 2180 -------------------------------------------------------------------------------------

TVOZaBALToledo2180::TVOZaBALToledo2180(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Toledo 2180");
}

D TVOZaBALToledo2180::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    // The weight is the six characters after the backtick: "`012.50" gives 12.5. There is no
    // divisor, so digits without a separator are whole kilograms.
    const int crase = pos(aResposta, '`');
    if (crase == 0)
        return balPesoNenhum;
    D peso;
    if (!decimalNormalizado(Copiar(aResposta, crase + 1, 6), peso))
        return balPesoNenhum;
    return PesoOuNegativo(peso);
}

void TVOZaBALToledo2180::LeSerial(int MillisecTimeOut)
{
    fpUltimoPesoLido = balPesoNenhum;
    fpUltimaResposta.clear();
    // Five lines are read for one weight. The first two are logged but not compared, and the last
    // three have to agree.
    D leituras[5];
    bool erro = false;
    for (int i = 0; i < 5; ++i) {
        try {
            // Each line is given the full time-out, not a share of it, so the whole call can take
            // longer than MillisecTimeOut.
            fpUltimaResposta = fpDevice->LeString(MillisecTimeOut, 0, QByteArray(1, CR));
            GravaLogResposta(fpUltimaResposta);
            leituras[i] = InterpretarRepostaPeso(fpUltimaResposta);
        } catch (const std::exception&) {
            erro = true;
            break;
        }
    }
    // An error comes first, because entries not yet filled would otherwise be compared. Readings
    // of 1.20, 1.24, 1.25, 1.25, 1.25 give 1.25; a last one of 1.26 gives -1. Status codes are
    // compared like weights, so three lines without a backtick agree on 0.
    if (erro)
        fpUltimoPesoLido = balPesoErroLeitura;
    else if (leituras[2] == leituras[3] && leituras[3] == leituras[4])
        fpUltimoPesoLido = leituras[4];
    else
        fpUltimoPesoLido = balPesoInstavel;
    GravaLogResultado();
}

// --- Urano -------------------------------------------------------------------------------------------

TVOZaBALUrano::TVOZaBALUrano(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Urano");
}

D TVOZaBALUrano::LePeso(int MillisecTimeOut)
{
    return AguardarRespostaPeso(MillisecTimeOut, true);
}

D TVOZaBALUrano::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    // The anchor of the weight is the first colon or, without one, the "N0" text; the offsets
    // below count from its first byte.
    int a = pos(aResposta, ':');
    if (a == 0)
        a = pos(aResposta, "N0");
    const int peso = pos(aResposta, "PESO");
    QByteArray texto;
    // A blank two bytes before "PESO" marks a moving weight. The letters put in texto here are not
    // from the scale; they make textoParaPeso return -1 or -2. The test for more than 2 keeps the
    // position at 1 or above.
    if (peso > 2 && CaracterEm(aResposta, peso - 2) == ' ')
        texto = "I";
    else if (a > 0 && CaracterEm(aResposta, a + 1) == '-')
        texto = "N";
    else if (a > 0) {
        const int g = pos(aResposta, 'g');
        // Skips one byte after the anchor and leaves out the two before "g". In "PESO: 1,250 kg"
        // the colon is at 5 and "g" at 14, so 5 bytes from position 7 give "1,250". Without a "g"
        // the count is negative, the text stays empty and the answer is 0.
        texto = Copiar(aResposta, a + 2, g - a - 4);
    }
    // With the last argument false, an "S" is not an overweight here and gives 0 like other
    // unknown text.
    return textoParaPeso(texto, 1000, balPesoNenhum, false);
}

// --- LucasTec ----------------------------------------------------------------------------------------

TVOZaBALLucasTec::TVOZaBALLucasTec(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("LucasTec");
}

D TVOZaBALLucasTec::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    const int stx = pos(aResposta, STX);
    // The 1-based position of STX is also the 0-based index of the byte after it. When STX is
    // absent, 0 keeps the whole reply.
    const QByteArray texto = aResposta.mid(stx);
    // Used for searching only. Lowering the case keeps the length, so positions found here hold in
    // texto as well.
    const QByteArray minusculas = texto.toLower();
    // The gross label has to be there with its closing blank, so a line cut off before it counts
    // as no reply.
    if (!minusculas.contains("kg b "))
        return balPesoNenhum;
    // The word before the label, read only when a blank stands before it.
    const auto antes = [&](const QByteArray& rotulo) -> D {
        const qsizetype p = minusculas.indexOf(rotulo);
        if (p < 0)
            return D(0);
        const QByteArray ate = texto.left(p);
        // Walks back from the label over blanks, then to the blank before the word: for "kg t" in
        // " 1,500 kg L 0,250 kg T" it picks "0,250" and returns 0.25.
        qsizetype fim = ate.size();
        while (fim > 0 && ate[fim - 1] == ' ')
            --fim;
        const qsizetype branco = ate.lastIndexOf(' ', fim - 1);
        if (branco < 0)
            return D(0);
        D v;
        // A field that cannot be read counts as 0, the same as one that is missing, so a line
        // without a tare still yields a weight.
        if (!LerNumeroPeso(ate.mid(branco + 1, fim - branco - 1), 1000, v))
            return D(0);
        return v;
    };
    const D liquido = antes("kg l");
    const D tara = antes("kg t");
    const D bruto = antes("kg b");
    // A tare above the gross weight means a net weight below zero, hence -2 before the net field
    // is considered.
    if (tara > bruto)
        return balPesoNegativo;
    // The net weight is preferred; when it is zero, negative or missing, the gross one is
    // returned.
    return liquido > D(0) ? liquido : bruto;
}

void TVOZaBALLucasTec::LeSerial(int MillisecTimeOut)
{
    fpUltimoPesoLido = balPesoNenhum;
    fpUltimaResposta.clear();
    // Four lines are read, and the last three must agree for the weight to count as stable; the
    // first is not compared.
    D leituras[4];
    bool erro = false;
    for (int i = 0; i < 4; ++i) {
        try {
            fpUltimaResposta = fpDevice->LeString(MillisecTimeOut, 0, QByteArray(1, CR));
            GravaLogResposta(fpUltimaResposta);
            leituras[i] = InterpretarRepostaPeso(fpUltimaResposta);
        } catch (const std::exception& e) {
            // The error text takes the place of the reply, so the result line in the log and
            // UltimaResposta show why the read failed.
            fpUltimaResposta = QByteArray(e.what());
            erro = true;
            break;
        }
    }
    if (erro)
        fpUltimoPesoLido = balPesoErroLeitura;
    else if (leituras[1] == leituras[2] && leituras[2] == leituras[3])
        fpUltimoPesoLido = leituras[3];
    else
        fpUltimoPesoLido = balPesoInstavel;
    GravaLogResultado();
}

// --- Magna -------------------------------------------------------------------------------------------

TVOZaBALMagna::TVOZaBALMagna(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Magna");
}

void TVOZaBALMagna::SolicitarPeso()
{
    GravaLogEnvio("P");
    fpDevice->Limpar();
    fpDevice->EnviaString("P");
}

D TVOZaBALMagna::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    // Without an LF the line is not complete and nothing in it is read.
    const qsizetype lf = aResposta.indexOf(LF);
    if (lf < 0)
        return balPesoNenhum;
    const QByteArray linha = aResposta.left(lf);
    const qsizetype branco = linha.indexOf(' ');
    if (branco < 0)
        return balPesoNenhum;
    const qsizetype k = linha.indexOf('k', branco);
    // The text runs from the first blank up to the "k" of the unit, or to the end of the line
    // without one: "X 01250 kg" gives "01250", read below as 1.25.
    const QByteArray texto = Aparar(linha.mid(branco, k < 0 ? -1 : k - branco));
    if (texto.isEmpty())
        return balPesoNenhum;
    D peso;
    // A text this long holds more than the weight. Its first six digits are grams, so "001250"
    // followed by other fields gives 1.25.
    if (texto.size() >= 11) {
        if (!LerDecimal(texto.left(6), peso))
            return balPesoNenhum;
        return PesoOuNegativo(peso.dividido(D(1000), 6));
    }
    if (LerNumeroPeso(texto, 1000, peso))
        return PesoOuNegativo(peso);
    // The text is known not to be empty here, so its first byte can be read. "N" is the one letter
    // with its own code; others give 0.
    return texto[0] == 'N' ? D(balPesoNegativo) : D(balPesoNenhum);
}

// --- Digitron ----------------------------------------------------------------------------------------

TVOZaBALDigitron::TVOZaBALDigitron(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Digitron");
}

D TVOZaBALDigitron::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    // This model answers -9, not 0, when there is nothing to read, so a missing reply differs from
    // an empty scale.
    if (aResposta.isEmpty())
        return balPesoErroLeitura;
    QByteArray texto = aResposta.left(10);
    if (texto.startsWith(STX))
        texto.remove(0, 1);
    const qsizetype etx = texto.indexOf(ETX);
    if (etx >= 0)
        texto.truncate(etx);
    if (Aparar(texto).isEmpty())
        return balPesoErroLeitura;
    // Digits without a separator are hundredths: STX, "01250", ETX leaves "01250" and gives 12.5.
    return textoParaPeso(texto, 100, balPesoErroLeitura);
}

// --- Magellan ----------------------------------------------------------------------------------------

TVOZaBALMagellan::TVOZaBALMagellan(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Magellan");
}

void TVOZaBALMagellan::SolicitarPeso()
{
    GravaLogEnvio("W");
    fpDevice->Limpar();
    fpDevice->EnviaString("W");
}

D TVOZaBALMagellan::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    QByteArray texto;
    // Replies of 21 bytes or more have fixed positions, with the weight in bytes 3 to 8. Shorter
    // ones are cut by their framing bytes instead.
    if (aResposta.size() >= 21) {
        if (quint8(CaracterEm(aResposta, 9)) & 0x08)
            fpDivisor = 100;
        texto = Aparar(Copiar(aResposta, 3, 6));
    } else {
        // Without STX the text starts at the first byte. ETX is searched from there on, so one
        // left over from an earlier frame is not taken as the end.
        const qsizetype stx = aResposta.indexOf(STX);
        const qsizetype inicio = stx < 0 ? 0 : stx + 1;
        const qsizetype etx = aResposta.indexOf(ETX, inicio);
        if (etx >= 0) {
            texto = aResposta.mid(inicio, etx - inicio);
        } else {
            const qsizetype cr = aResposta.indexOf(CR);
            texto = cr < 0 ? aResposta : aResposta.left(cr);
        }
        // When there is no ETX the cut starts at the first byte of the reply, and an STX there is
        // dropped by this trim, being a control byte.
        texto = Aparar(texto);
    }
    if (texto.isEmpty())
        return balPesoNenhum;
    // Only the point separates decimals on this scale.
    D peso;
    // LerNumeroPeso would turn a comma into a point, so text with a comma is kept from it: "1,250"
    // is no number here and ends as 0 in StatusDoTexto.
    const bool numero =
        texto.contains('.') ? LerDecimal(texto, peso) : (!texto.contains(',') && LerNumeroPeso(texto, fpDivisor, peso));
    if (numero)
        return PesoOuNegativo(peso);
    return StatusDoTexto(texto);
}

// --- Urano POP ---------------------------------------------------------------------------------------

TVOZaBALUranoPOP::TVOZaBALUranoPOP(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    // The same name as the other Urano driver, so ModeloStr does not tell the two apart.
    fpModeloStr = QStringLiteral("Urano");
}

D TVOZaBALUranoPOP::LePeso(int MillisecTimeOut)
{
    fpUltimoPesoLido = balPesoInstavel;
    SolicitarPeso();
    // Waits 600 ms where the base waits 200, then reads once; an unstable weight is not asked for
    // again here.
    Pausar(600);
    LeSerial(MillisecTimeOut);
    return fpUltimoPesoLido;
}

D TVOZaBALUranoPOP::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    QByteArray texto;
    if (const int p = pos(aResposta, "PESO L:"); p > 0) {
        // Sixteen bytes from the label hold the label and its weight, which keeps a "g" further on
        // out of the search. In "PESO L: 1,250 kg" the colon is at 7 and "g" at 16, so 5 bytes
        // from position 9 give "1,250".
        const QByteArray trecho = Copiar(aResposta, p, 16);
        const int a = pos(trecho, ':');
        const int g = pos(trecho, 'g');
        texto = Copiar(trecho, a + 2, g - a - 4);
    } else if (const int kg = pos(aResposta, "kg"); kg > 0) {
        // Without the label, the six bytes ending two before "kg" are taken: in " 1,250 kg" the
        // unit is at 8, so positions 1 to 6 give " 1,250".
        texto = Copiar(aResposta, kg - 7, 6);
    }
    if (Aparar(texto).isEmpty())
        return balPesoNenhum;
    return textoParaPeso(texto, 1000, balPesoNenhum, false);
}

// --- Lider -------------------------------------------------------------------------------------------

TVOZaBALLider::TVOZaBALLider(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Lider");
}

D TVOZaBALLider::LePeso(int MillisecTimeOut)
{
    // With false, no request is sent and the pause after it is skipped as well; the loop just
    // reads what the scale sends.
    return AguardarRespostaPeso(MillisecTimeOut, false);
}

void TVOZaBALLider::LeSerial(int MillisecTimeOut)
{
    fpUltimoPesoLido = balPesoNenhum;
    fpUltimaResposta.clear();
    try {
        if (Debug) {
            // In this mode the reply comes from a file in the current directory and the port is
            // not read. The exception for a missing file is caught below and gives -9, like a port
            // error.
            QFile arquivo(QStringLiteral("LiderDebug.txt"));
            if (!arquivo.open(QIODevice::ReadOnly))
                throw std::runtime_error("LiderDebug.txt não encontrado");
            fpUltimaResposta = arquivo.readAll();
        } else {
            fpUltimaResposta = fpDevice->LeString(MillisecTimeOut, 0, {});
        }
        const QByteArray resposta = fpUltimaResposta;
        fpUltimoPesoLido = InterpretarRepostaPeso(resposta);
    } catch (const std::exception&) {
        fpUltimoPesoLido = balPesoErroLeitura;
    }
    GravaLogResultado();
}

D TVOZaBALLider::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    const QByteArray maiusculas = aResposta.toUpper();
    // Takes the last frame that closes with "E" and STX, and looks for one closing with "I" only
    // when no such frame exists. The upper-case copy lets small letters match too.
    qsizetype fim = maiusculas.lastIndexOf(QByteArray("E") + STX);
    if (fim < 0)
        fim = maiusculas.lastIndexOf(QByteArray("I") + STX);
    if (fim < 0)
        return balPesoNenhum;
    // Keeps the closing letter and the STX after it; the cut at the last SOH then drops earlier
    // frames.
    QByteArray texto = aResposta.left(fim + 2);
    const qsizetype soh = texto.lastIndexOf(SOH);
    if (soh >= 0)
        texto = texto.mid(soh);
    if (texto.startsWith(SOH))
        texto.remove(0, 1);
    if (texto.endsWith(STX))
        texto.chop(1);
    // Blanks used as padding become zeros, so they cannot break the number: "  1.250E" turns into
    // "001.250E" and gives 1.25.
    texto.replace(' ', '0');
    texto = NormalizarSeparadores(texto);
    if (texto.isEmpty())
        return balPesoNenhum;
    const char ultimo = char(QChar::toUpper(uint(quint8(texto.back()))));
    if (ultimo == 'I')
        return balPesoInstavel;
    if (ultimo != 'E')
        return balPesoNenhum;
    // The status letter has to go before parsing. No divisor applies, so a number without a point
    // is whole kilograms.
    texto.chop(1);
    D peso;
    if (!LerDecimal(texto, peso))
        return balPesoNenhum;
    return PesoOuNegativo(peso);
}

// --- Rinnert and Muller ------------------------------------------------------------------------------

TVOZaBALRinnert::TVOZaBALRinnert(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Rinnert");
}

D TVOZaBALRinnert::LePeso(int MillisecTimeOut)
{
    return AguardarRespostaPeso(MillisecTimeOut, true);
}

D TVOZaBALRinnert::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    const qsizetype mais = aResposta.indexOf('+');
    if (mais < 0)
        return balPesoNenhum;
    // Up to seven bytes after the plus, the last of which may be ETX: "+01.250" followed by ETX
    // gives "01.250", thus 1.25.
    QByteArray texto = aResposta.mid(mais + 1, 7);
    if (texto.endsWith(ETX))
        texto.chop(1);
    if (Aparar(texto).isEmpty())
        return balPesoNenhum;
    D peso;
    // What follows the plus may be a letter in place of a number. "I" then gives -1, which makes
    // LePeso ask again.
    if (!LerDecimal(texto, peso))
        return StatusDoTexto(texto);
    return PesoOuNegativo(peso);
}

TVOZaBALMuller::TVOZaBALMuller(TVOZaBAL* AOwner) : TVOZaBALRinnert(AOwner)
{
    fpModeloStr = QStringLiteral("Muller");
}

D TVOZaBALMuller::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    const qsizetype mais = aResposta.indexOf('+');
    if (mais < 0)
        return balPesoNenhum;
    // A frame cut before its ETX is not a weight: read whole, "+001.250" would sell as 1250 kg.
    if (!aResposta.mid(mais + 1, 7).endsWith(ETX))
        return balPesoErroLeitura;
    // At this point the plus and the closing ETX are certain, so the parent drops the ETX and
    // reads the six characters before it. A cut frame has already returned -9, which ends the
    // waiting loop without another request.
    return TVOZaBALRinnert::InterpretarRepostaPeso(aResposta);
}

// --- Saturno -----------------------------------------------------------------------------------------

TVOZaBALSaturno::TVOZaBALSaturno(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Saturno");
}

D TVOZaBALSaturno::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    const QByteArray maiusculas = aResposta.toUpper();
    // The first "E" ends the number; "O" is looked for only when there is no "E". With neither,
    // the weight has no known end and the answer is 0.
    qsizetype fim = maiusculas.indexOf('E');
    if (fim < 0)
        fim = maiusculas.indexOf('O');
    if (fim < 0)
        return balPesoNenhum;
    QByteArray texto = aResposta.left(fim);
    // Bytes 176 to 185 are the digits with their high bit set and are changed in place: 177
    // becomes "1", 178 "2". Plain digits and the point pass unchanged.
    for (char& c : texto)
        if (quint8(c) >= 176 && quint8(c) <= 185)
            c = char('0' + (quint8(c) - 176));
    if (Aparar(texto).isEmpty())
        return balPesoNenhum;
    D peso;
    if (!LerDecimal(texto, peso))
        return balPesoNenhum;
    return PesoOuNegativo(peso);
}

// --- AFTS --------------------------------------------------------------------------------------------

TVOZaBALAFTS::TVOZaBALAFTS(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("AFTS");
}

D TVOZaBALAFTS::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    // The weight is in positions 2 to 8 of the reply.
    QByteArray texto = Aparar(Copiar(aResposta.left(10), 2, 7));
    if (texto.isEmpty())
        return balPesoNenhum;
    // The characters arrive last one first: "052.100" reversed is "001.250" and gives 1.25.
    std::reverse(texto.begin(), texto.end());
    D peso;
    if (!decimalNormalizado(texto, peso))
        return balPesoNenhum;
    return PesoOuNegativo(peso);
}

// --- Libratek ----------------------------------------------------------------------------------------

TVOZaBALLibratek::TVOZaBALLibratek(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Libratek");
    // Defaults for this model's frame, bytes 7 to 15; the second value is a length. They can be
    // changed through SetPosIni and SetPosFim, which also move the cut made in
    // InterpretarRepostaPeso.
    fpPosIni = 7;
    fpPosFim = 9;
}

D TVOZaBALLibratek::LePeso(int MillisecTimeOut)
{
    fpUltimoPesoLido = balPesoNenhum;
    QElapsedTimer relogio;
    relogio.start();
    // Nothing is sent. Reading goes on until a weight above zero arrives or the time is used up,
    // so an empty scale, an unstable weight and a read error all lead to another read. The last
    // result is returned.
    do {
        // Passes on just the time that is left, without the one-second minimum of
        // AguardarRespostaPeso. A time-out of 0 returns 0 and reads nothing.
        const qint64 resta = MillisecTimeOut - relogio.elapsed();
        if (resta <= 0)
            break;
        LeSerial(int(resta));
    } while (fpUltimoPesoLido <= D(0) && relogio.elapsed() < MillisecTimeOut);
    return fpUltimoPesoLido;
}

void TVOZaBALLibratek::LeSerial(int MillisecTimeOut)
{
    fpUltimoPesoLido = balPesoNenhum;
    fpUltimaResposta.clear();
    // Cleared with the reply, because only an "ST" frame fills it; the text of an earlier weight
    // would otherwise stay beside a new status.
    fpTextoPeso.clear();
    try {
        fpUltimaResposta = fpDevice->LeString(MillisecTimeOut, 0, {});
        if (!fpArqLOG.isEmpty())
            GravaLog("- " + HoraLog() + " RX <- " + TVOZaDevice::TraduzirBytes(fpUltimaResposta));
        const QByteArray resposta = fpUltimaResposta;
        fpUltimoPesoLido = InterpretarRepostaPeso(resposta);
    } catch (const std::exception&) {
        fpUltimoPesoLido = balPesoErroLeitura;
    }
    GravaLogResultado();
}

D TVOZaBALLibratek::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    const QByteArray inicio = aResposta.left(2);
    if (inicio == "ST") {
        // In "ST,GS,    1.250" the nine bytes from position 7 trim to "1.250" and give 1.25. A
        // stable frame whose weight cannot be read is an error, not an empty scale.
        fpTextoPeso = Aparar(Copiar(aResposta, fpPosIni, fpPosFim));
        D peso;
        if (!decimalNormalizado(fpTextoPeso, peso))
            return balPesoErroLeitura;
        return PesoOuNegativo(peso);
    }
    // The sign at position 7 tells the two ends of the range apart: a minus gives -2, anything
    // else -10.
    if (inicio == "OL")
        return CaracterEm(aResposta, 7) == '-' ? D(balPesoNegativo) : D(balPesoSobrecarga);
    if (inicio == "US")
        return balPesoInstavel;
    return balPesoNenhum;
}

// --- Micheletti --------------------------------------------------------------------------------------

TVOZaBALMicheletti::TVOZaBALMicheletti(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Micheletti");
}

D TVOZaBALMicheletti::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    D peso;
    // Positions 4 to 10 hold the weight in kilograms: "001.250" gives 1.25, and digits without a
    // separator are not divided.
    if (!decimalNormalizado(Aparar(Copiar(aResposta.left(10), 4, 7)), peso))
        return balPesoNenhum;
    return PesoOuNegativo(peso);
}

// --- Alfa --------------------------------------------------------------------------------------------

TVOZaBALAlfa::TVOZaBALAlfa(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Alfa");
}

D TVOZaBALAlfa::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    if (aResposta.isEmpty())
        return balPesoNenhum;
    D peso;
    // Positions 5 to 10, in hundredths when there is no separator: "001250" gives 12.5.
    if (LerNumeroPeso(Copiar(aResposta.left(10), 5, 6), 100, peso))
        return PesoOuNegativo(peso);
    // The status letter is the first one of the whole reply, not of the six bytes cut out above.
    return StatusDoTexto(aResposta);
}

// --- Toledo 9091 / 8530 / 8540 -----------------------------------------------------------------------

TVOZaBALToledo9091_8530_8540::TVOZaBALToledo9091_8530_8540(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Toledo 9091 8530 8540");
}

D TVOZaBALToledo9091_8530_8540::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    if (!aResposta.contains(STX))
        return balPesoErroLeitura;
    // A blank at position 4 moves the six-byte field one place on, so its last digit is not lost.
    const QByteArray texto = Copiar(aResposta, CaracterEm(aResposta, 4) == ' ' ? 5 : 4, 6);
    D peso;
    // Digits alone are accepted and taken undivided: "000125" gives 125, while a text with a
    // separator gives 0.
    if (!inteiro(texto, peso))
        return balPesoNenhum;
    return PesoOuNegativo(peso);
}

// --- Weightech WT1000 and WT3000 ABS -----------------------------------------------------------------

TVOZaBALWeightechWT1000::TVOZaBALWeightechWT1000(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Weightech WT1000");
}

D TVOZaBALWeightechWT1000::LePeso(int MillisecTimeOut)
{
    return AguardarRespostaPeso(MillisecTimeOut, true);
}

D TVOZaBALWeightechWT1000::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    const qsizetype lf = aResposta.indexOf(LF);
    // The frame starts after the first LF, or is the whole reply when there is none.
    const QByteArray quadro = lf < 0 ? aResposta : aResposta.mid(lf + 1);
    // The length must match exactly, since the status byte and the weight are found by position
    // and a cut frame would shift them.
    if (quadro.size() != TamanhoQuadro())
        return balPesoNenhum;
    // A leading "1" marks a moving weight, and LePeso asks again because of it.
    if (quadro[0] == '1')
        return balPesoInstavel;
    D peso;
    if (!decimalNormalizado(Copiar(quadro, InicioPeso(), 7), peso))
        return balPesoNenhum;
    return PesoOuNegativo(peso);
}

TVOZaBALWeightechWT3000_ABS::TVOZaBALWeightechWT3000_ABS(TVOZaBAL* AOwner) : TVOZaBALWeightechWT1000(AOwner)
{
    fpModeloStr = QStringLiteral("Weightech WT3000_ABS");
}

// --- Marel -------------------------------------------------------------------------------------------

TVOZaBALMarelCG62XL::TVOZaBALMarelCG62XL(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Marel");
}

D TVOZaBALMarelCG62XL::LePeso(int MillisecTimeOut)
{
    return AguardarRespostaPeso(MillisecTimeOut, true);
}

D TVOZaBALMarelCG62XL::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    if (aResposta.isEmpty())
        return balPesoErroLeitura;
    const qsizetype stx = aResposta.lastIndexOf(STX);
    // Keeps just the last frame for UltimaResposta and the log. The base LeSerial passes its own
    // copy of the reply, so aResposta stays valid after this.
    if (stx >= 0)
        fpUltimaResposta = aResposta.mid(stx);
    // The weight is nine bytes starting 14 after STX: with STX at index 0 that is position 15.
    // Without STX, stx is -1 and the cut starts at position 14.
    const QByteArray texto = Aparar(Copiar(aResposta, int(stx) + 1 + 14, 9));
    // The divisor of 1 leaves digits without a separator as whole kilograms: "12" gives 12.
    return textoParaPeso(texto, 1, balPesoErroLeitura);
}

// --- Toledo 2090N ------------------------------------------------------------------------------------

TVOZaBALToledo2090N::TVOZaBALToledo2090N(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Toledo 2090N");
}

D TVOZaBALToledo2090N::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    const qsizetype stx = aResposta.indexOf(STX);
    if (stx < 0)
        return balPesoNenhum;
    const qsizetype etx = aResposta.indexOf(ETX, stx);
    // The frame runs from STX up to the byte before ETX, or to the end of the reply when ETX is
    // absent.
    const QByteArray quadro = etx < 0 ? aResposta.mid(stx) : aResposta.mid(stx, etx - stx);
    fpUltimaResposta = quadro;
    // STX is position 1 of the frame, so this field covers positions 5 to 10 and the second one
    // below positions 11 to 16. A first field that cannot be read returns 0 before the status is
    // looked at.
    const QByteArray texto = Aparar(Copiar(quadro, 1 + 4, 6));
    if (texto.isEmpty())
        return balPesoNenhum;
    D peso;
    if (!LerNumeroPeso(texto, 1000, peso))
        return balPesoNenhum;
    D segundo;
    // A second field that is missing or unreadable counts as 0, so a short frame still gives its
    // weight.
    if (!LerNumeroPeso(Aparar(Copiar(quadro, 1 + 10, 6)), 1000, segundo))
        segundo = D(0);
    const char status = CaracterEm(quadro, 3);
    // The second field decides how the status letter reads. An "s" gives -10 when that field is 0
    // but 0 when it is, say, 0.1; "x" and "r" count in the first case alone, "y" in the second.
    if (segundo <= D(0)) {
        if (status == 'x')
            return balPesoInstavel;
        if (status == 'r')
            return balPesoNegativo;
        if (status == 's')
            return balPesoSobrecarga;
    } else {
        if (status == 'y')
            return balPesoInstavel;
        if (status == 's')
            return balPesoNenhum;
    }
    return PesoOuNegativo(peso);
}

// --- Toledo BCS21 ------------------------------------------------------------------------------------

TVOZaBALToledoBCS21::TVOZaBALToledoBCS21(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Toledo BCS21");
}

D TVOZaBALToledoBCS21::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    if (aResposta.isEmpty())
        return balPesoNenhum;
    const qsizetype stx = aResposta.lastIndexOf(STX);
    const qsizetype inicio = stx < 0 ? 0 : stx + 1;
    // The CR is searched after the last STX, so a last frame that is still incomplete gives 0 even
    // when a complete one came before it.
    const qsizetype cr = aResposta.indexOf(CR, inicio);
    if (cr < 0)
        return balPesoNenhum;
    const QByteArray texto = NormalizarSeparadores(Aparar(aResposta.mid(inicio, cr - inicio)));
    const QByteArray sinal = texto.left(2);
    // The weight is the eight characters after the sign: "S+0001.250" gives 1.25. Unreadable text
    // behind "S+" is an error, since the frame claims a weight.
    if (sinal == "S+") {
        D peso;
        if (!LerDecimal(Copiar(texto, 3, 8), peso))
            return balPesoErroLeitura;
        return PesoOuNegativo(peso);
    }
    if (sinal == "S-")
        return balPesoNegativo;
    // Either sign gives -1; the number of an unstable frame is not read.
    if (sinal == "D+" || sinal == "D-")
        return balPesoInstavel;
    return balPesoNenhum;
}

// --- Precision ---------------------------------------------------------------------------------------

TVOZaBALPrecision::TVOZaBALPrecision(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Precision");
}

D TVOZaBALPrecision::LePeso(int MillisecTimeOut)
{
    // No request is sent: after the wait, one read takes what the scale has put on the line.
    Pausar(200);
    LeSerial(MillisecTimeOut);
    return fpUltimoPesoLido;
}

D TVOZaBALPrecision::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    const qsizetype stx = aResposta.indexOf(STX);
    const qsizetype inicio = stx < 0 ? 0 : stx;
    const qsizetype cr = aResposta.indexOf(CR, inicio);
    const QByteArray quadro = cr < 0 ? aResposta.mid(inicio) : aResposta.mid(inicio, cr - inicio);
    // The status letter follows STX; looking at STX itself would sell unstable and negative
    // readings as weights.
    const int posStatus = stx < 0 ? 1 : 2;
    const char status = CaracterEm(quadro, posStatus);
    // The letters of a negative reading give -2 whatever the weight reads.
    const QByteArray texto = Aparar(Copiar(quadro, posStatus + 1, 6));
    switch (status) {
    case 'G':
    case 'F':
        return balPesoNenhum;
    case 'A':
    case '@':
        return balPesoInstavel;
    case 'H':
    case 'T':
    case 'M':
    case 'L':
    case 'I':
        return balPesoNegativo;
    default:
        break;
    }
    // Letters not listed above leave the answer to the weight itself, which is in grams when it
    // has no separator.
    D peso;
    if (!LerNumeroPeso(texto, 1000, peso))
        return balPesoNenhum;
    return PesoOuNegativo(peso);
}

// --- Digitron UL -------------------------------------------------------------------------------------

TVOZaBALDigitron_UL::TVOZaBALDigitron_UL(TVOZaBAL* AOwner) : TVOZaBALClass(AOwner)
{
    fpModeloStr = QStringLiteral("Digitron_UL");
}

D TVOZaBALDigitron_UL::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    if (aResposta.isEmpty())
        return balPesoErroLeitura;
    QByteArray texto = aResposta.left(8);
    // Each mark is removed once at most and in this order: "DF001250" loses both and gives 12.5,
    // while after "FD" the "D" stays and the text reads as -9.
    for (const char c : {'D', 'F', '@'})
        if (texto.startsWith(c))
            texto.remove(0, 1);
    if (Aparar(texto).isEmpty())
        return balPesoErroLeitura;
    return textoParaPeso(texto, 100, balPesoErroLeitura);
}
