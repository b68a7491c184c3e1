// The FiscNET readings: the fiscal-memory reading printed, the X, fiscal-memory and detail-tape
// readings sent over the line ("Destino" S, then the text gathered block by block with
// "LeImpressao"), the clean-up of what comes back, and the data of the last Z read from the
// printer's fixed-position summary "DadosUltimaReducaoZ".
#include "VOZaECFFiscNET.h"

#include <TextoAnsi.h>
#include <VOZaECFDadosRZ.h>
#include <VOZaECFDono.h>
#include <VOZaECFRotinas.h>
#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>

#include <Relogio.h>

#include <algorithm>
#include <memory>

namespace fiscnet_leituras {

using D = plat::Decimal;

// Whole days between two moments, either way round.
int DiasEntre(const QDateTime& a, const QDateTime& b)
{
    return int(qAbs(a.secsTo(b)) / 86400);
}

// Characters `de` (counted from 1) to `de` + `tamanho` − 1 of the summary; shorter at its end.
QByteArray Campo(const QByteArray& Texto, int de, int tamanho)
{
    return Texto.mid(de - 1, tamanho);
}

bool SoDigitos(const QByteArray& t)
{
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An amount of the summary: digits with two implied decimals; `SeNaoNumero` for any other field.
D Centesimos(const QByteArray& Campo, const D& SeNaoNumero)
{
    const QByteArray t = Campo.trimmed();
    if (!SoDigitos(t))
        return SeNaoNumero;
    return D::deTexto(QString::fromLatin1(t)).dividido(D(100), 2);
}

// A field of the summary that is no number is left unread (-1: the Z data's text leaves it out and
// the derived totals stand in), never a value of -0.01 that would be taken as read; the per-rate
// and per-voucher totals count it 0.
D Valor(const QByteArray& Texto, int de, int tamanho)
{
    return Centesimos(Campo(Texto, de, tamanho), D(-1));
}

D Total(const QByteArray& Texto, int de, int tamanho)
{
    return Centesimos(Campo(Texto, de, tamanho), D());
}

// An integer field; `SeNaoNumero` for any other.
int Inteiro(const QByteArray& Texto, int de, int tamanho, int SeNaoNumero)
{
    const QByteArray t = Campo(Texto, de, tamanho).trimmed();
    return SoDigitos(t) ? t.toInt() : SeNaoNumero;
}

// Day, month and two-digit year from `de` on (two characters each), read as "dd/mm/yy" whatever the
// machine's date settings; null when they make no date. Two-digit years are this century's.
QDate Data(const QByteArray& Texto, int de)
{
    const QByteArray dia = Campo(Texto, de, 2), mes = Campo(Texto, de + 2, 2), ano = Campo(Texto, de + 4, 2);
    if (dia.size() != 2 || mes.size() != 2 || ano.size() != 2 || !SoDigitos(dia) || !SoDigitos(mes) || !SoDigitos(ano))
        return {};
    return QDate::fromString(QString::fromLatin1(dia + '/' + mes + "/20" + ano), QStringLiteral("dd/MM/yyyy"));
}

// A counter read through the component: its number, 0 when not a number, -1 when it cannot be read.
template <typename F>
int ContadorOuMenosUm(F&& Ler)
{
    try {
        bool ok = false;
        const int n = Ler().trimmed().toInt(&ok);
        return ok ? n : 0;
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace fiscnet_leituras

using namespace fiscnet_leituras;

// --- printed fiscal-memory readings -----------------------------------------------------------------

void TVOZaECFFiscNET::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada)
{
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("EmiteLeituraMF"));
    c.SetTimeOut(DiasEntre(DataInicial, DataFinal) + 30);
    c.AddParamDateTime(QStringLiteral("DataFinal"), DataFinal);
    c.AddParamDateTime(QStringLiteral("DataInicial"), DataInicial);
    c.AddParamString(QStringLiteral("Destino"), "I");
    c.AddParamBool(QStringLiteral("LeituraSimplificada"), Simplificada);
    c.AddParamString(QStringLiteral("Operador"), plat::TextoParaAnsi(Operador()));
    Enviar();
}

void TVOZaECFFiscNET::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("EmiteLeituraMF"));
    c.SetTimeOut(ReducaoFinal - ReducaoInicial + 30);
    c.AddParamString(QStringLiteral("Destino"), "I");
    c.AddParamBool(QStringLiteral("LeituraSimplificada"), Simplificada);
    c.AddParamString(QStringLiteral("Operador"), plat::TextoParaAnsi(Operador()));
    c.AddParamInteger(QStringLiteral("ReducaoFinal"), ReducaoFinal);
    c.AddParamInteger(QStringLiteral("ReducaoInicial"), ReducaoInicial);
    Enviar();
}

// --- readings over the line -------------------------------------------------------------------------

void TVOZaECFFiscNET::LeituraSerial(QStringList& Linhas, int PausaMs)
{
    Enviar();
    plat::Esperar(PausaMs);
    QByteArray texto;
    for (;;) {
        fsFiscNETComando->SetNomeComando(QStringLiteral("LeImpressao"));
        Enviar();
        const QByteArray bloco = fsFiscNETResposta->Valor("TextoImpressao");
        if (bloco.isEmpty())
            break;
        texto += bloco;
        plat::Esperar(100);
    }
    QString limpo = plat::AnsiParaTexto(AjustaTextoImpressao(texto));
    if (limpo.endsWith(QLatin1Char('\n')))
        limpo.chop(1);
    Linhas = limpo.split(QLatin1Char('\n'));
}

void TVOZaECFFiscNET::LeituraXSerial(QStringList& Linhas)
{
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("EmiteLeituraX"));
    c.SetTimeOut(10);
    c.AddParamString(QStringLiteral("Destino"), "S");
    c.AddParamString(QStringLiteral("Operador"), plat::TextoParaAnsi(Operador()));
    LeituraSerial(Linhas, 500);
}

void TVOZaECFFiscNET::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                                 QStringList& Linhas, bool Simplificada)
{
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("EmiteLeituraMF"));
    c.SetTimeOut(DiasEntre(DataInicial, DataFinal) + 30);
    c.AddParamDateTime(QStringLiteral("DataFinal"), DataFinal);
    c.AddParamDateTime(QStringLiteral("DataInicial"), DataInicial);
    c.AddParamString(QStringLiteral("Destino"), "S");
    c.AddParamBool(QStringLiteral("LeituraSimplificada"), Simplificada);
    c.AddParamString(QStringLiteral("Operador"), plat::TextoParaAnsi(Operador()));
    LeituraSerial(Linhas, 500);
}

void TVOZaECFFiscNET::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                                 bool Simplificada)
{
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("EmiteLeituraMF"));
    c.SetTimeOut(ReducaoFinal - ReducaoInicial + 30);
    c.AddParamString(QStringLiteral("Destino"), "S");
    c.AddParamBool(QStringLiteral("LeituraSimplificada"), Simplificada);
    c.AddParamString(QStringLiteral("Operador"), plat::TextoParaAnsi(Operador()));
    c.AddParamInteger(QStringLiteral("ReducaoFinal"), ReducaoFinal);
    c.AddParamInteger(QStringLiteral("ReducaoInicial"), ReducaoInicial);
    LeituraSerial(Linhas, 500);
}

void TVOZaECFFiscNET::LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                       TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("EmiteLeituraFitaDetalhe"));
    c.SetTimeOut(DiasEntre(DataInicial, DataFinal) + 5);
    c.AddParamDateTime(QStringLiteral("DataFinal"), DataFinal);
    c.AddParamDateTime(QStringLiteral("DataInicial"), DataInicial);
    c.AddParamString(QStringLiteral("Destino"), "S");
    c.AddParamString(QStringLiteral("TipoDocumento"), DocumentosToStr(Documentos));
    LeituraSerial(Linhas, 500);
}

void TVOZaECFFiscNET::LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas,
                                       TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("EmiteLeituraFitaDetalhe"));
    c.SetTimeOut(COOFinal - COOInicial + 5);
    c.AddParamInteger(QStringLiteral("COOFinal"), COOFinal);
    c.AddParamInteger(QStringLiteral("COOInicial"), COOInicial);
    c.AddParamString(QStringLiteral("Destino"), "S");
    c.AddParamString(QStringLiteral("TipoDocumento"), DocumentosToStr(Documentos));
    LeituraSerial(Linhas, 400);
}

QByteArray TVOZaECFFiscNET::DocumentosToStr(TVOZaECFTipoDocumentoSet Documentos)
{
    if (Documentos.Contem(docTodos))
        return {};
    const bool cnf = Documentos.Contem(docCNF);
    const struct {
        TVOZaECFTipoDocumento tipo;
        const char* codigos;
    } tabela[] = {
        {docLX, "1"},
        {docRZ, "2"},
        {docCF, "3"},
        {docCNF, "4,5,6"},
        // withdrawals and supplies are non-fiscal receipts: alone only without docCNF
        {docSuprimento, cnf ? "" : "5"},
        {docSangria, cnf ? "" : "6"},
        {docCFCancelamento, "7,8"},
        {docCNFCancelamento, "9"},
        {docCupomAdicional, "10"},
        {docLMF, "11"},
        {docCCD, "12,13,14"},
        {docRG, "15"},
        {docEstornoPagto, "16"},
        {docEstornoCCD, "17"},
    };
    QByteArray r;
    for (const auto& t : tabela)
        if (Documentos.Contem(t.tipo) && *t.codigos)
            r += QByteArray(t.codigos) + ',';
    r.chop(1);
    return r;
}

QByteArray TVOZaECFFiscNET::AjustaTextoImpressao(const QByteArray& Texto) const
{
    // The reading's own rule tells its width: a 48-column reading stays so on a wider paper.
    int largura = fpColunas;
    for (qsizetype i = Texto.indexOf('-'); i >= 0; i = Texto.indexOf('-', i)) {
        qsizetype fim = i;
        while (fim < Texto.size() && Texto.at(fim) == '-')
            ++fim;
        if (fim - i >= 40) {
            largura = int(fim - i);
            break;
        }
        i = fim;
    }
    // The longer codes first: ESC "E1" goes whole, not as ESC "E" and a stray "1".
    QList<QByteArray> codigos = fsComandosImpressao;
    std::stable_sort(codigos.begin(), codigos.end(), [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    QByteArray t = Texto;
    for (const QByteArray& c : codigos)
        t.replace(c, QByteArray());
    return plat::TextoParaAnsi(QuebraLinhasECF(plat::AnsiParaTexto(t), largura, 0));
}

// --- the last Z -------------------------------------------------------------------------------------

QString TVOZaECFFiscNET::GetDadosUltimaReducaoZ()
{
    PreencheCabecalhoDadosRZ();
    TVOZaECFDadosRZ& z = *fpDadosReducaoZClass;
    // Without its lists the summary is still read; only no rate or voucher goes into the data.
    try {
        if (!fpAliquotas)
            CarregaAliquotas();
    } catch (const std::exception&) {
    }
    try {
        if (!fpComprovantesNaoFiscais)
            CarregaComprovantesNaoFiscais();
    } catch (const std::exception&) {
    }

    const int crz = ContadorOuMenosUm([this] { return fpDono->GetNumCRZ(); });
    const int cro = ContadorOuMenosUm([this] { return fpDono->GetNumCRO(); });
    QDateTime ultimaZ;
    try {
        ultimaZ = fpDono->GetDataHoraUltimaReducaoZ();
    } catch (const std::exception&) {
    }
    D vendaBruta(-1);
    try {
        vendaBruta = LeRegistradorMoeda(QStringLiteral("VendaBrutaReducao[%1]").arg(crz));
    } catch (const std::exception&) {
    }

    const QByteArray r = plat::TextoParaAnsi(LeRegistradorTexto(QStringLiteral("DadosUltimaReducaoZ")));
    z.DataHoraEmissao = ultimaZ;
    z.CRO = cro;
    z.CRZ = crz;
    z.ValorVendaBruta = vendaBruta;

    const auto copia = [](const TVOZaECFAliquota& a, const D& total) {
        auto c = std::make_unique<TVOZaECFAliquota>();
        c->Assign(a);
        c->Total = total;
        return c;
    };
    if (r.trimmed().size() == 468) {
        z.ValorGrandeTotal = Valor(r, 3, 18);
        z.CancelamentoICMS = Valor(r, 21, 14);
        z.DescontoICMS = Valor(r, 35, 14);
        z.AcrescimoICMS = Valor(r, 63, 14);
        z.ValorVendaBruta = Valor(r, 77, 14);
        if (fpAliquotas) {
            int i = 0;
            for (const auto& a : *fpAliquotas)
                z.AdicionaAliquota(copia(*a, Total(r, 155 + 14 * i++, 14)));
        }
        z.SubstituicaoTributariaICMS = Valor(r, 395, 14);
        z.IsentoICMS = Valor(r, 409, 14);
        z.NaoTributadoICMS = Valor(r, 423, 14);
        z.COO = Inteiro(r, 451, 6, -1);
        const QDate dia = Data(r, 463);
        z.DataHoraEmissao = dia.isValid() ? QDateTime(dia, QTime(0, 0)) : QDateTime();
        z.SetDataDoMovimento(z.DataHoraEmissao);
        // only from fields that were read: otherwise the derived value stands in
        if (z.ValorVendaBruta.sinal() >= 0 && z.DescontoICMS.sinal() >= 0 && z.CancelamentoICMS.sinal() >= 0)
            z.VendaLiquida = z.ValorVendaBruta - z.DescontoICMS - z.CancelamentoICMS;
        z.TotalISSQN = D();
    } else {
        z.ValorGrandeTotal = Valor(r, 3, 18);
        z.CancelamentoICMS = Valor(r, 21, 14);
        z.DescontoICMS = Valor(r, 35, 14);
        const QByteArray aliquotas = Campo(r, 113, 224);
        if (fpAliquotas) {
            int posicao = 0;
            for (const auto& a : *fpAliquotas) {
                bool ok = false;
                int k = a->Indice.trimmed().toInt(&ok);
                if (!ok)
                    k = posicao;
                // a slot outside the block's 16 reads as no number
                const D total = k >= 0 && k < 16 ? Total(aliquotas, 14 * k + 1, 14) : D();
                z.AdicionaAliquota(copia(*a, total));
                ++posicao;
            }
        }
        z.SubstituicaoTributariaICMS = Valor(r, 337, 14);
        z.IsentoICMS = Valor(r, 351, 14);
        z.NaoTributadoICMS = Valor(r, 365, 14);
        if (fpComprovantesNaoFiscais) {
            int i = 0;
            for (const auto& cnf : *fpComprovantesNaoFiscais) {
                auto c = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
                c->Assign(*cnf);
                // nine slots: a voucher past them has neither total nor counter in the summary
                c->Total = i < 9 ? Total(r, 407 + 14 * i, 14) : D();
                c->Contador = i < 9 ? Inteiro(r, 533 + 4 * i, 4, 0) : 0;
                z.TotalizadoresNaoFiscais.Add(std::move(c));
                ++i;
            }
        }
        if (r.size() > 569)
            z.COO = Inteiro(r, 569, 6, 0);
        if (r.size() > 587) {
            const QDate dia = Data(r, 583);
            z.SetDataDoMovimento(dia.isValid() ? QDateTime(dia, QTime(0, 0)) : QDateTime());
        }
        if (r.size() > 589)
            z.AcrescimoICMS = Valor(r, 589, 14);
    }
    z.CalculaValoresVirtuais();
    return z.MontaDadosReducaoZ();
}
