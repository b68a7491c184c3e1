#include "VOZaECFEscECFCupom.h"

#include <VOZaInformacoes.h>

#include <Abortar.h>

#include <algorithm>

namespace EscECFCupom {

namespace {

const char LF = '\n';
const char ESC = '\x1B';

// The printer's marks that stand for ESC CR and ESC LF while the text is wrapped.
const char MarcaCR = char(0xD5);
const char MarcaLF = char(0xD2);

QByteArray trocarDepoisDeEsc(QByteArray texto, char de, char para)
{
    for (qsizetype i = 1; i < texto.size(); ++i)
        if (texto[i - 1] == ESC && texto[i] == de)
            texto[i] = para;
    return texto;
}

QByteArray linhaBematech(QByteArray linha, int colunas)
{
    if (linha.size() > colunas)
        linha.truncate(colunas);
    return linha.leftJustified(colunas, ' ');
}

}  // namespace

QByteArray AjustarLinhasTexto(const QByteArray& texto, int colunas, int maxLinhas, bool bematech)
{
    colunas = std::max(colunas, 1);
    QByteArray resto = texto;
    resto.replace("\r\n", "\n");
    QByteArray resultado;
    int linhas = 0;
    while (!resto.isEmpty() && (maxLinhas == 0 || linhas < maxLinhas)) {
        // Positions counted from 1: the line is what lies before `p`.
        qsizetype p = resto.indexOf(LF) + 1;
        if (p == 0 || p > colunas + 1)
            p = std::min<qsizetype>(resto.size(), colunas) + 1;
        const bool tagCortada = (p >= 2 && resto[p - 2] == '<') || (p >= 3 && resto[p - 3] == '<' && resto[p - 2] == '/');
        if (tagCortada)
            p += 2;
        QByteArray linha = resto.left(p - 1);
        if (bematech)
            linha = linhaBematech(linha, colunas);
        resultado += linha + LF;
        ++linhas;
        const bool quebra = p <= resto.size() && resto[p - 1] == LF;
        resto = resto.mid(quebra ? p : p - 1);
    }
    if (resultado.isEmpty())
        resultado = (bematech ? QByteArray(colunas, ' ') : QByteArray()) + LF;
    if (resultado.endsWith(LF))
        resultado[resultado.size() - 1] = '\0';
    return resultado;
}

QByteArray ProtegerQuebrasEscapadas(QByteArray texto)
{
    return trocarDepoisDeEsc(trocarDepoisDeEsc(std::move(texto), '\r', MarcaCR), LF, MarcaLF);
}

QByteArray RestaurarQuebrasEscapadas(QByteArray texto)
{
    return trocarDepoisDeEsc(trocarDepoisDeEsc(std::move(texto), MarcaCR, '\r'), MarcaLF, LF);
}

std::vector<ParteRelatorio> DividirRelatorio(const QByteArray& texto, int colunas)
{
    colunas = std::max(colunas, 1);
    std::vector<ParteRelatorio> partes;
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype n = texto.size() - inicio;
        if (n > MaxBytesTexto) {
            const qsizetype ultimoLF = texto.lastIndexOf(LF, inicio + MaxBytesTexto - 1);
            if (ultimoLF >= inicio)
                n = ultimoLF - inicio + 1;
            else
                n = std::max(MaxBytesTexto / colunas * colunas, 1);
        }
        QByteArray parte = texto.mid(inicio, n);
        if (parte.size() == MaxBytesTexto && parte.endsWith(LF))
            parte.chop(1);
        inicio += n;
        // A part of exactly one full line is already broken by the printer: its LF is not a blank line.
        if (parte.size() == colunas && !parte.endsWith(LF) && inicio < texto.size() && texto[inicio] == LF)
            ++inicio;
        const int timeOut = int(parte.count(LF) / 4);
        partes.push_back({std::move(parte), timeOut});
    }
    return partes;
}

void RegistrarPagamento(TVOZaInformacoes& memoria, const QString& codFormaPagto, const plat::Decimal& valor,
                        int codMeioPagamento, const QString* campo1)
{
    const TVOZaInformacao* num = memoria.FindFieldByName(QStringLiteral("NumPagtos"));
    const int n = (num ? num->AsInteger() : 0) + 1;
    memoria.AddField(QStringLiteral("NumPagtos"), QString::number(n));
    memoria.AddField(QStringLiteral("Pagto%1").arg(n), codFormaPagto + u'|' + valor.paraTexto().replace(u'.', u',') +
                                                           u'|' + QString::number(codMeioPagamento));
    memoria.AddField(QStringLiteral("TotalAPagar"), campo1 ? *campo1 : QStringLiteral("000"));
    const TVOZaInformacao* pago = memoria.FindFieldByName(QStringLiteral("TotalPago"));
    const plat::Decimal total = (pago ? pago->AsFloat() : plat::Decimal(0)) + valor;
    memoria.AddField(QStringLiteral("TotalPago"),
                     (total * plat::Decimal(100)).arredondado(0, plat::Decimal::Arredondamento::MeioParaCima).paraTexto());
}

PagamentoVinculado BuscarPagamentoVinculado(const TVOZaInformacoes& memoria, const QString& codFormaPagto,
                                            const plat::Decimal& valor,
                                            const std::function<bool(const QString&)>& contaNaSequencia)
{
    PagamentoVinculado r;
    // A memory that cannot be read leaves the first payment: the printer still takes the receipt.
    try {
        const TVOZaInformacao* num = memoria.FindFieldByName(QStringLiteral("NumPagtos"));
        const int n = num ? num->AsInteger() : 0;
        if (n < 2)
            return r;
        while (r.indice <= n) {
            const TVOZaInformacao* pagto = memoria.FindFieldByName(QStringLiteral("Pagto%1").arg(r.indice));
            r.pagamento = pagto ? pagto->AsString() : QString();
            QString codigo = r.pagamento.section(u'|', 0, 0);
            if (codigo == codFormaPagto) {
                plat::Decimal valorPago(0);
                if (valor > plat::Decimal(0) && r.pagamento.count(u'|') >= 2) {
                    bool ok = false;
                    valorPago = plat::Decimal::deTexto(r.pagamento.section(u'|', 1, 1).replace(u',', u'.'), &ok);
                    if (!ok)
                        valorPago = plat::Decimal(0);
                }
                if (valor == valorPago) {
                    r.pagamento.prepend(u'*');
                    break;
                }
            }
            ++r.indice;
            if (codigo.startsWith(u'*'))
                codigo.remove(0, 1);
            if (contaNaSequencia(codigo))
                ++r.sequencia;
        }
    } catch (const plat::Erro&) {
    }
    return r;
}

}  // namespace EscECFCupom
