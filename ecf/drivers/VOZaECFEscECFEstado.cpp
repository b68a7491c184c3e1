// The ESC/ECF driver's reading rules: the state, dates, amounts, rates and tables as its information
// registers give them, and the forms it sends back when it programs a table.
#include "VOZaECFEscECFEstado.h"

#include <VOZaECFTabelas.h>

#include <TextoAnsi.h>

namespace escecf {

namespace {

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

int Inteiro(const QString& Texto, int Padrao)
{
    bool ok = false;
    const int n = Texto.trimmed().toInt(&ok);
    return ok ? n : Padrao;
}

plat::Decimal Centesimos(const QString& Texto)
{
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTextoBrasil(Texto.trimmed(), &ok);
    return ok ? plat::Decimal::deMantissa(v.mantissa(), v.escala() + 2) : plat::Decimal();
}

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

QByteArray TaxaEmQuatroDigitos(const plat::Decimal& Aliquota)
{
    const plat::Decimal centesimos = (Aliquota * plat::Decimal(100))
                                         .arredondado(9, plat::Decimal::Arredondamento::MeioParaCima)
                                         .arredondado(0, plat::Decimal::Arredondamento::Truncar);
    const QByteArray t = centesimos.paraTexto().toLatin1();
    if (centesimos.sinal() < 0 || t.size() > 4)
        throw EVOZaECFCMDInvalido(QStringLiteral("Valor excede o tamanho do campo (4 dígitos)."));
    return t.rightJustified(4, '0');
}

QDateTime DataHoraRegistro(const QString& Texto)
{
    const QString t = Texto.trimmed();
    if (t.size() < 14)
        return {};
    for (int i = 0; i < 14; ++i)
        if (!t.at(i).isDigit())
            return {};
    const QDate d(t.mid(4, 4).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
    const QTime h(t.mid(8, 2).toInt(), t.mid(10, 2).toInt(), t.mid(12, 2).toInt());
    if (!d.isValid() || !h.isValid())
        return {};
    return QDateTime(d, h);
}

bool HorarioVeraoRegistro(const QString& Texto)
{
    return Texto.endsWith(QLatin1Char('V'), Qt::CaseInsensitive);
}

QDateTime DataMovimentoRegistro(const QString& Campo)
{
    const QString t = Campo.trimmed();
    if (t.size() != 8 || !EhNumero(t))
        return {};
    const QDate d(t.mid(4, 4).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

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

QString AjustaDescricao(const QString& Descricao)
{
    return plat::AnsiParaTexto(RemoverAcentosECF(plat::TextoParaAnsi(Descricao))).left(15);
}

int PosicaoNovaEntrada(const QString& UltimoIndice, int Quantidade, const QString& Posicao)
{
    int n = 1;
    if (Quantidade > 0)
        n = Inteiro(UltimoIndice, Quantidade) + 1;
    if (!Posicao.trimmed().isEmpty())
        n = Inteiro(Posicao, n);
    return n;
}

std::vector<AliquotaLida> AliquotasDoRegistro(const QStringList& Campos)
{
    std::vector<AliquotaLida> r;
    for (qsizetype k = 0; k < Campos.size() / 4; ++k) {
        AliquotaLida a;
        a.Sequencia = int(k);
        const QString tipo = Campos.at(4 * k + 1);
        a.Tipo = tipo.isEmpty() ? QChar() : tipo.at(0);
        a.Indice = (tipo.isEmpty() ? QString() : QString(a.Tipo)) + Campos.at(4 * k);
        a.Aliquota = TaxaDosDigitos(Campos.at(4 * k + 2));
        a.Total = Centesimos(Campos.at(4 * k + 3));
        r.push_back(a);
    }
    return r;
}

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
        const quint8 flags = Fonte.FabricanteDaUltimaResposta();
        if (flags & (1u << 4))
            return estBloqueada;
        if (flags & (1u << 5))
            return estRequerZ;
    }
    if (estado == estVenda && EmPagamento)
        estado = estPagamento;
    if (estado == estDesconhecido || estado == estLivre) {
        if (Inteiro(Fonte.Registro(QStringLiteral("16|4")), 0) == 3)
            estado = estBloqueada;
    }
    if (estado == estLivre || estado == estBloqueada) {
        const int flagZ = Inteiro(Campo(Fonte.Registro(QStringLiteral("8")), 2), 0);
        if (flagZ == 2) {
            estado = estRequerZ;
            if (Marca == Fabricante::Bematech
                && (Inteiro(Campo(Fonte.Registro(QStringLiteral("99|10")), 1), 0) & (1 << 3)) != 0)
                estado = estBloqueada;
        } else if (estado == estBloqueada && flagZ == 0 && Marca == Fabricante::Epson) {
            const QStringList campos = Fonte.Registro(QStringLiteral("99|21")).split(QLatin1Char('|'));
            if (campos.size() > 11 && campos.at(11) == QLatin1String("S"))
                estado = estRequerZ;
        } else if (estado == estBloqueada && (flagZ == 0 || flagZ == 1)) {
            estado = estLivre;
        }
    }
    return estado;
}

}  // namespace escecf
