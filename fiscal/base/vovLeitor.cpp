#include "vovLeitor.h"

#include "vovAuxiliar.h"

#include <Abortar.h>
#include <Arquivos.h>
#include <Decimal.h>

#include <QDateTime>
#include <QTextStream>

#include <limits>

namespace {

constexpr int kNiveis = 11;
constexpr int kAteOFim = std::numeric_limits<int>::max();

// The searches below are written with 1-based positions, 0 meaning "not found", as the rules read.
int Pos(const QString& sub, const QString& s, int inicio = 1)
{
    if (sub.isEmpty())
        return 0;
    const qsizetype i = s.indexOf(sub, std::max(inicio, 1) - 1);
    return i < 0 ? 0 : int(i + 1);
}


// Pos and Copy on a view of the text, which copy nothing.
int PosView(const QString& sub, QStringView s)
{
    if (sub.isEmpty())
        return 0;
    const qsizetype i = s.indexOf(sub);
    return i < 0 ? 0 : int(i + 1);
}

QStringView CopyView(QStringView s, int posicao, int quantos)
{
    if (quantos <= 0)
        return QStringView();
    const qsizetype p = std::max(posicao, 1) - 1;
    if (p >= s.size())
        return QStringView();
    return s.mid(p, std::min<qsizetype>(quantos, s.size() - p));
}

QString Copy(const QString& s, int posicao, int quantos) { return CopyView(s, posicao, quantos).toString(); }

bool Branco(QChar c) { return c.unicode() <= 0x20; }

QStringView ApararView(QStringView s)
{
    qsizetype i = 0;
    qsizetype f = s.size();
    while (i < f && Branco(s.at(i)))
        ++i;
    while (f > i && Branco(s.at(f - 1)))
        --f;
    return s.mid(i, f - i);
}

QString Aparar(const QString& s)
{
    const QStringView aparado = ApararView(s);
    // Nothing trimmed: the text itself, shared.
    return aparado.size() == s.size() ? s : aparado.toString();
}

QString ApararDireita(const QString& s)
{
    qsizetype f = s.size();
    while (f > 0 && Branco(s.at(f - 1)))
        --f;
    return s.left(f);
}

// Only a to z: a letter whose upper case is longer (ß) would move every position after it.
QString MaiusculasAscii(const QString& s)
{
    QString r = s;
    for (QChar& c : r) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return r;
}

[[noreturn]] void ErroDeIndice(int indice)
{
    throw plat::Erro(QStringLiteral("Índice de nível fora dos limites (%1).").arg(indice));
}

int Inteiro(const QString& texto)
{
    bool ok = false;
    const int n = texto.toInt(&ok);
    if (!ok)
        throw plat::Erro(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    return n;
}

int Parte(const QString& conteudo, int posicao, int quantos) { return Inteiro(Copy(conteudo, posicao, quantos)); }

QDate Data(int ano, int mes, int dia)
{
    const QDate d(ano, mes, dia);
    if (!d.isValid())
        throw plat::Erro(QStringLiteral("Data inválida: %1-%2-%3.").arg(ano).arg(mes).arg(dia));
    return d;
}

QTime Hora(int hora, int minuto, int segundo)
{
    const QTime t(hora, minuto, segundo);
    if (!t.isValid())
        throw plat::Erro(QStringLiteral("Hora inválida: %1:%2:%3.").arg(hora).arg(minuto).arg(segundo));
    return t;
}

// Either "." or "," is the decimal separator, each occurrence of either counting as one, so a text
// with thousands separators is unreadable and gives the default.
plat::Decimal TextoParaNumero(const QString& texto, const plat::Decimal& padrao)
{
    QString t = Aparar(texto);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const plat::Decimal d = plat::Decimal::deTexto(t, &ok);
    return ok ? d : padrao;
}

// The position of the attribute's name from `inicio`: as given when it ends with "=", else followed
// by "=" or, failing that, by a blank.
int PosicaoDoAtributo(const QString& atributo, const QString& grupo, int inicio)
{
    if (atributo.endsWith(QLatin1Char('=')))
        return Pos(atributo, grupo, inicio);
    const int p = Pos(atributo + QLatin1Char('='), grupo, inicio);
    return p > 0 ? p : Pos(atributo + QLatin1Char(' '), grupo, inicio);
}

}  // namespace

QString TLeitor::Aparar(const QString& s) { return ::Aparar(s); }

int TLeitor::Inteiro(const QString& conteudo)
{
    if (conteudo.isEmpty())
        return 0;
    bool ok = false;
    const int n = SoDigitos(conteudo).toInt(&ok);
    return ok ? n : 0;
}

plat::Decimal TLeitor::Numero(const QString& conteudo)
{
    if (conteudo.isEmpty())
        return plat::Decimal(0);
    return TextoParaNumero(conteudo, plat::Decimal(0));
}

QString TLeitor::MaiusculasAscii(const QString& s) { return ::MaiusculasAscii(s); }

TLeitor::TLeitor() : m_nivel(kNiveis) {}

bool TLeitor::CarregarArquivo(const QString& CaminhoArquivo)
{
    QString erro;
    const std::optional<QByteArray> lidos = plat::LerArquivoAte(CaminhoArquivo, kTamanhoMaximoArquivo, &erro);
    if (!lidos)
        throw plat::Erro(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(CaminhoArquivo, erro));
    QString texto = TextoDoDocumentoXML(*lidos);
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    Arquivo.clear();
    for (const QString& linha : linhas)
        Arquivo += linha + QLatin1String("\r\n");
    return true;
}

bool TLeitor::CarregarArquivo(QTextStream& Stream)
{
    Stream.seek(0);
    Arquivo = Stream.readAll();
    return true;
}

QString TLeitor::rExtrai(int nivel, const QString& TagInicio, QString TagFim, int item)
{
    m_nivel[0] = Arquivo;
    if (Aparar(TagFim).isEmpty())
        TagFim = TagInicio;
    const QString F = Aparar(TagFim);
    const QString I = Aparar(TagInicio);
    const int nF = int(F.size());
    const QString fim = QLatin1String("</") + F + QLatin1Char('>');
    const QString fimComPrefixo = QLatin1String("</") + F + QLatin1Char(':');

    if (nivel - 1 < 0 || nivel - 1 >= kNiveis)
        ErroDeIndice(nivel - 1);
    // The level's text is walked by positions: only the group found is copied.
    QStringView texto = m_nivel[nivel - 1];
    Grupo.clear();

    for (int i = 1; i < item; ++i)
        texto = CopyView(texto, PosView(fim, texto) + nF + 3, kAteOFim);

    int j = PosView(fim, texto);
    if (j == 0)
        j = PosView(fimComPrefixo, texto);
    texto = CopyView(texto, 1, j + nF + 3);

    int s = PosView(QString(QLatin1Char('<') + I + QLatin1Char('>')), texto);
    if (s == 0)
        s = PosView(QString(QLatin1Char('<') + I + QLatin1Char(' ')), texto);
    if (s == 0)
        s = PosView(QString(QLatin1Char('<') + I + QLatin1Char(':')), texto);
    if (s == 0)
        return QString();

    texto = CopyView(texto, s, kAteOFim);
    int k = PosView(fim, texto);
    if (k == 0)
        k = PosView(fimComPrefixo, texto);
    const QString resultado = ApararDireita(CopyView(texto, 1, k + nF + 2).toString());
    if (nivel >= kNiveis)
        ErroDeIndice(nivel);
    m_nivel[nivel] = resultado;
    Grupo = resultado;
    return resultado;
}

QVariant TLeitor::rCampo(TvovTipoCampo Tipo, QString TAG, const QString& TAGparada)
{
    TAG = MaiusculasAscii(Aparar(TAG));
    // A reader asks for many fields of one group: its capitals are made once, while it is the same.
    if (!Grupo.isSharedWith(m_grupoDasMaiusculas) || Grupo.constData() != m_grupoDasMaiusculas.constData()
        || Grupo.size() != m_grupoDasMaiusculas.size()) {
        m_grupoDasMaiusculas = Grupo;
        m_maiusculas = MaiusculasAscii(Grupo);
    }
    const QString& G = m_maiusculas;
    const QString fim = QLatin1String("</") + TAG + QLatin1Char('>');

    const int inicio = Pos(QLatin1Char('<') + TAG + QLatin1Char('>'), G);
    int limite;
    const QString parada = Aparar(TAGparada);
    if (!parada.isEmpty()) {
        limite = Pos(QLatin1Char('<') + MaiusculasAscii(parada) + QLatin1Char('>'), G);
        if (limite == 0)
            limite = inicio;
    } else {
        limite = Pos(fim, G);
    }

    QString conteudo;
    if (limite >= inicio) {
        // A start tag with attributes is not found as "<TAG>": the content then starts after the
        // last ">" before the limit.
        const int comeco = inicio > 0 ? inicio + int(TAG.size()) + 2 : PosLast(QStringLiteral(">"), Copy(Grupo, 1, limite)) + 1;
        const int termino = Pos(fim, G);
        conteudo = Aparar(Copy(Grupo, comeco, termino - comeco));
    }
    return ConverterCampo(Tipo, TAG, conteudo);
}

QVariant TLeitor::ConverterCampo(TvovTipoCampo Tipo, const QString& TAG, const QString& conteudo)
{
    switch (Tipo) {
    case tcStr:
        return DecodificarTextoXML(conteudo);
    case tcEsp:
        return conteudo;
    case tcInt:
        return Inteiro(conteudo);
    case tcDat:
    case tcDatHor:
    case tcDatCFe:
    case tcDatVcto:
    case tcDatHorCFe: {
        if (conteudo.isEmpty())
            return QDateTime();
        // YYYY-MM-DD: the month stands at 6-7, past the first hyphen.
        if (Tipo == tcDat)
            return QDateTime(Data(Parte(conteudo, 1, 4), Parte(conteudo, 6, 2), Parte(conteudo, 9, 2)), QTime(0, 0));
        if (Tipo == tcDatCFe)
            return QDateTime(Data(Parte(conteudo, 1, 4), Parte(conteudo, 5, 2), Parte(conteudo, 7, 2)), QTime(0, 0));
        if (Tipo == tcDatVcto)
            return QDateTime(Data(Parte(conteudo, 7, 4), Parte(conteudo, 4, 2), Parte(conteudo, 1, 2)), QTime(0, 0));
        if (Tipo == tcDatHorCFe)
            return QDateTime(Data(Parte(conteudo, 1, 4), Parte(conteudo, 5, 2), Parte(conteudo, 7, 2)),
                             Hora(Parte(conteudo, 9, 2), Parte(conteudo, 11, 2), Parte(conteudo, 13, 2)));
        if (conteudo.contains(QLatin1Char('/')))
            return QDateTime(Data(Parte(conteudo, 7, 4), Parte(conteudo, 4, 2), Parte(conteudo, 1, 2)),
                             Hora(Parte(conteudo, 11, 2), Parte(conteudo, 14, 2), Parte(conteudo, 17, 2)));
        // The layout's own form, its parts all digits, read where they stand: the same numbers.
        if (conteudo.size() >= 19) {
            const QChar* c = conteudo.constData();
            const auto numero = [&](int inicio, int quantos, int& n) {
                n = 0;
                for (int i = inicio; i < inicio + quantos; ++i) {
                    const char16_t d = c[i].unicode();
                    if (d < u'0' || d > u'9')
                        return false;
                    n = n * 10 + (d - u'0');
                }
                return true;
            };
            int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
            if (numero(0, 4, ano) && numero(5, 2, mes) && numero(8, 2, dia) && numero(11, 2, hora) && numero(14, 2, minuto) &&
                numero(17, 2, segundo))
                return QDateTime(Data(ano, mes, dia), Hora(hora, minuto, segundo));
        }
        // Whatever follows the seconds (the zone offset) is not read.
        return QDateTime(Data(Parte(conteudo, 1, 4), Parte(conteudo, 6, 2), Parte(conteudo, 9, 2)),
                         Hora(Parte(conteudo, 12, 2), Parte(conteudo, 15, 2), Parte(conteudo, 18, 2)));
    }
    case tcHor:
        if (conteudo.isEmpty())
            return QTime();
        return Hora(Parte(conteudo, 1, 2), Parte(conteudo, 4, 2), Parte(conteudo, 7, 2));
    case tcHorCFe:
        if (conteudo.isEmpty())
            return QTime();
        return Hora(Parte(conteudo, 1, 2), Parte(conteudo, 3, 2), Parte(conteudo, 5, 2));
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe6:
    case tcDe10:
        return QVariant::fromValue(Numero(conteudo));
    case tcBoolStr:
    case tcStrOrig:
    case tcNumStr:
        break;
    }
    throw plat::Erro(QLatin1String("Tag <") + MaiusculasAscii(Aparar(TAG)) + QStringLiteral("> com conteúdo inválido. ") + conteudo);
}

QDateTime TLeitor::DataHoraComFuso(const QString& conteudo)
{
    const QDateTime relogio = ConverterCampo(tcDatHor, QString(), conteudo).toDateTime();
    // The offset follows the seconds at once: YYYY-MM-DDThh:mm:ss and then -03:00.
    int segundos = 0;
    if (!relogio.isValid() || conteudo.size() != 25 || conteudo.contains(QLatin1Char('/'))
        || !FusoDeTexto(QStringView(conteudo).sliced(19), segundos))
        return relogio;
    // The time read again by itself: a local date-time may be moved out of a gap of the machine's
    // own zone, which is not the document's.
    return QDateTime(relogio.date(), ConverterCampo(tcHor, QString(), conteudo.mid(11)).toTime(), Qt::OffsetFromUTC, segundos);
}

QString TLeitor::rCampoCNPJCPF(const QString& TAGparada)
{
    const QString cnpj = rCampo(tcStr, QStringLiteral("CNPJ"), TAGparada).toString();
    if (!Aparar(cnpj).isEmpty())
        return cnpj;
    return rCampo(tcStr, QStringLiteral("CPF"), TAGparada).toString();
}

QString TLeitor::rAtributo(QString Atributo, QString Tag)
{
    Atributo = Aparar(Atributo);
    Tag = Aparar(Tag);
    if (Atributo.isEmpty())
        return QString();

    const int a = Pos(Tag, Grupo);
    int b = PosicaoDoAtributo(Atributo, Grupo, 1);
    // The named tag's own attribute wins over an equal one earlier in the group.
    if (a > 0 && a > b)
        b = PosicaoDoAtributo(Atributo, Grupo, a);
    if (b == 0)
        return QString();

    // The rest of the group is looked at where it lies: only the value is copied.
    QStringView resto = ApararView(CopyView(Grupo, b + int(Atributo.size()), kAteOFim));
    const int aspasDuplas = PosView(QStringLiteral("\""), resto);
    // A single quote counts only before the first double one.
    const int aspasSimples = PosView(QStringLiteral("'"), aspasDuplas > 0 ? resto.first(aspasDuplas - 1) : resto);
    const QString aspa = (aspasSimples > 0 && (aspasDuplas == 0 || aspasSimples < aspasDuplas)) ? QStringLiteral("'")
                                                                                              : QStringLiteral("\"");
    resto = ApararView(CopyView(resto, PosView(aspa, resto) + 1, kAteOFim));
    const QString valor = CopyView(resto, 1, PosView(aspa, resto) - 1).toString();
    if (valor.isEmpty())
        return QString();
    return DecodificarTextoXML(valor);
}

int TLeitor::PosLast(const QString& SubStr, const QString& S)
{
    if (SubStr.isEmpty())
        return 0;
    const qsizetype i = S.lastIndexOf(SubStr);
    return i < 0 ? 0 : int(i + 1);
}
