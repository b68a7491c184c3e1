// The Sweda STX tables: tax rates, non-taxed totalizers, payment methods, management reports and
// non-fiscal vouchers, loaded from the information registers and programmed one command each.
#include "VOZaECFSwedaSTX.h"

#include "VOZaECFSwedaSTXTexto.h"

#include <TextoAnsi.h>
#include <VOZaECFDono.h>

using namespace swedastx;

// T rates come from register D4 and S rates from E4, each a run of four-digit slots in hundredths:
// "1800" in the first slot of D4 becomes index T01 with 18.00. Both registers are read before the
// base call, so a read that throws leaves that call unreached.
void TVOZaECFSwedaSTX::CarregaAliquotas()
{
    const QByteArray icms = LimpaRetornoInfo(RetornaInfoECF(QStringLiteral("D4")));
    const QByteArray issqn = LimpaRetornoInfo(RetornaInfoECF(QStringLiteral("E4")));
    TVOZaECFClass::CarregaAliquotas();
    const auto adiciona = [this](const QByteArray& r, QChar tipo) {
        // The integer division drops an incomplete slot at the end of the reply.
        for (int k = 0; k < r.size() / 4; ++k) {
            auto a = std::make_unique<TVOZaECFAliquota>();
            a->Indice = tipo + DoisDigitos(k + 1);
            a->Aliquota = Centesimos(FatiaRegistro(r, k, 4));
            a->SetTipo(tipo);
            TVOZaECFAliquota* nova = a.get();
            fpAliquotas->Add(std::move(a));
            // Set after Add, through the pointer taken before the move, so this number stands
            // whatever Add does. It restarts at 1 for the S rates.
            nova->Sequencia = quint8(k + 1);
        }
    };
    adiciona(icms, QLatin1Char('T'));
    adiciona(issqn, QLatin1Char('S'));
}

// Totals are paired with rates by position alone. D2 and E2 are joined in the order in which
// CarregaAliquotas adds T and S rates, so the two methods must keep the same order. With two T
// rates loaded, S01 takes the third slot, bytes 26 to 38.
void TVOZaECFSwedaSTX::LerTotaisAliquota()
{
    if (!fpAliquotas)
        CarregaAliquotas();
    const QByteArray r = LimpaRetornoInfo(RetornaInfoECF(QStringLiteral("D2"))) +
                         LimpaRetornoInfo(RetornaInfoECF(QStringLiteral("E2")));
    int k = 0;
    for (const auto& a : *fpAliquotas)
        a->Total = Centesimos(FatiaRegistro(r, k++, 13));
}

void TVOZaECFSwedaSTX::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString&)
{
    QByteArray taxa = FormataValor(2, Aliquota);
    // The whole part needs two digits: "7,00" has its comma at 1 and becomes "07,00", while
    // "18,00" stays as it is.
    if (taxa.indexOf(',') < 2)
        taxa = taxa.rightJustified(5, '0');
    EnviaComando("32|" + plat::TextoParaAnsi(QString(Tipo)) + taxa);
}

// Rewrites the caller's code in place before the base search: "t1" becomes "TT01", from which the
// base takes "T01". Codes with another first letter, and an empty one, pass unchanged.
TVOZaECFAliquota* TVOZaECFSwedaSTX::AchaICMSAliquota(QString& AliquotaICMS)
{
    const QChar c = AliquotaICMS.isEmpty() ? QChar() : AliquotaICMS.at(0).toUpper();
    // The base drops the first letter and looks the rest up as the printer's index (T01, S02).
    if (c == QLatin1Char('T') || c == QLatin1Char('S'))
        AliquotaICMS = QString(c) + c + AliquotaICMS.mid(1, 2).rightJustified(2, QLatin1Char('0'));
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TVOZaECFSwedaSTX::CarregaTotalizadoresNaoTributados()
{
    fpTotalizadoresNaoTributados = std::make_unique<TVOZaECFTotalizadoresNaoTributados>();
    const QByteArray h8 = Registro(QStringLiteral("H8"));
    static const int padrao[6] = {1, 1, 1, 0, 0, 0};
    static const char* const nomes[6] = {"F", "I", "N", "FS", "IS", "NS"};
    for (int g = 0; g < 6; ++g) {
        const QByteArray d = h8.mid(g, 1);
        const int n = SoDigitos(d) ? d.toInt() : padrao[g];
        for (int i = 1; i <= n; ++i) {
            auto t = std::make_unique<TVOZaECFTotalizadorNaoTributado>();
            t->Indice = QLatin1String(nomes[g]) + QString::number(i);
            t->SetTipo(g < 3 ? QLatin1Char('T') : QLatin1Char('S'));
            fpTotalizadoresNaoTributados->Add(std::move(t));
        }
    }
}

void TVOZaECFSwedaSTX::LerTotaisTotalizadoresNaoTributados()
{
    if (!fpTotalizadoresNaoTributados)
        CarregaTotalizadoresNaoTributados();
    // The registers put N before I, unlike the load order, so totals are matched by index and not
    // by list position.
    static const char* const ordem[9] = {"F1", "F2", "F3", "N1", "N2", "N3", "I1", "I2", "I3"};
    const QByteArray icms = RetornaInfoECF(QStringLiteral("D1")).trimmed();
    const QByteArray issqn = RetornaInfoECF(QStringLiteral("E1")).trimmed();
    for (int k = 0; k < 9; ++k) {
        const QString nome = QLatin1String(ordem[k]);
        const QString servico = nome.left(1) + QLatin1Char('S') + nome.mid(1);
        if (TVOZaECFTotalizadorNaoTributado* t = AchaTotalizadorNaoTributadoIndice(nome))
            t->Total = Centesimos(icms.mid(39 + 13 * k, 13));
        if (TVOZaECFTotalizadorNaoTributado* t = AchaTotalizadorNaoTributadoIndice(servico))
            t->Total = Centesimos(issqn.mid(39 + 13 * k, 13));
    }
}

void TVOZaECFSwedaSTX::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
    const QByteArray nomes = LimpaRetornoInfo(RetornaInfoECF(QStringLiteral("B4")));
    const QByteArray vinculados = RetornaInfoECF(QStringLiteral("B2"));
    for (int k = 0; k < nomes.size() / 21; ++k) {
        auto f = std::make_unique<TVOZaECFFormaPagamento>();
        f->Indice = DoisDigitos(k + 1);
        f->Descricao = plat::AnsiParaTexto(FatiaRegistro(nomes, k, 21));
        // B2 has one character per payment method, in the order of the names; only "2" allows a
        // linked receipt, and a flag past the end reads as not allowed.
        f->PermiteVinculado = vinculados.mid(k, 1) == "2";
        fpFormasPagamentos->Add(std::move(f));
    }
}

// The k-th 13-digit slot of B8 belongs to the k-th method loaded, so the list must stay in the
// order of B4. Slots past the end give zero.
void TVOZaECFSwedaSTX::LerTotaisFormaPagamento()
{
    if (!fpFormasPagamentos)
        CarregaFormasPagamento();
    const QByteArray r = LimpaRetornoInfo(RetornaInfoECF(QStringLiteral("B8")));
    int k = 0;
    for (const auto& f : *fpFormasPagamentos)
        f->Total = Centesimos(FatiaRegistro(r, k++, 13));
}

void TVOZaECFSwedaSTX::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString&)
{
    // The flag uses the same "2" that CarregaFormasPagamento looks for. With the text's own length
    // as width, Campo replaces the separator and control bytes without shortening the description.
    EnviaComando(QByteArray("36|") + (PermiteVinculado ? '2' : '0') + '|' + Campo(Descricao, Descricao.size()));
}

void TVOZaECFSwedaSTX::CarregaRelatoriosGerenciais()
{
    TVOZaECFClass::CarregaRelatoriosGerenciais();
    const QByteArray nomes = LimpaRetornoInfo(RetornaInfoECF(QStringLiteral("F1")));
    const QByteArray contadores = LimpaRetornoInfo(RetornaInfoECF(QStringLiteral("F2")));
    for (int k = 0; k < nomes.size() / 26; ++k) {
        auto r = std::make_unique<TVOZaECFRelatorioGerencial>();
        r->Indice = DoisDigitos(k + 1);
        // A slot is 26 bytes wide, but only the first 25 are description. The counter sits in the
        // same slot number of F2, four digits wide.
        r->Descricao = plat::AnsiParaTexto(FatiaRegistro(nomes, k, 26).left(25));
        r->Contador = int(Numero(FatiaRegistro(contadores, k, 4)));
        fpRelatoriosGerenciais->Add(std::move(r));
    }
}

void TVOZaECFSwedaSTX::LerTotaisRelatoriosGerenciais()
{
    // The counters are filled in together with the names, so refreshing them means loading the
    // whole table again.
    CarregaRelatoriosGerenciais();
}

void TVOZaECFSwedaSTX::ProgramaRelatorioGerencial(QString& Descricao, const QString&)
{
    EnviaComando("42|" + Campo(Descricao, Descricao.size()));
}

void TVOZaECFSwedaSTX::CarregaComprovantesNaoFiscais()
{
    const QByteArray nomes = LimpaRetornoInfo(RetornaInfoECF(QStringLiteral("C4")));
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    for (int k = 0; k < nomes.size() / 20; ++k) {
        auto c = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
        c->Indice = DoisDigitos(k + 1);
        // The first byte of the 20-byte slot is left out of the description.
        c->Descricao = plat::AnsiParaTexto(FatiaRegistro(nomes, k, 20).mid(1));
        fpComprovantesNaoFiscais->Add(std::move(c));
    }
}

void TVOZaECFSwedaSTX::LerTotaisComprovanteNaoFiscal()
{
    if (!fpComprovantesNaoFiscais)
        CarregaComprovantesNaoFiscais();
    const QByteArray totais = RetornaInfoECF(QStringLiteral("C2"));
    const QByteArray contadores = RetornaInfoECF(QStringLiteral("C8"));
    int k = 0;
    // One k walks two registers of different widths: for the third voucher, k = 2 gives bytes 26
    // to 38 of the totals and 8 to 11 of the counters.
    for (const auto& c : *fpComprovantesNaoFiscais) {
        c->Total = Centesimos(FatiaRegistro(totais, k, 13));
        c->Contador = int(Numero(FatiaRegistro(contadores, k, 4)));
        ++k;
    }
}

void TVOZaECFSwedaSTX::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString&)
{
    EnviaComando("37|" + plat::TextoParaAnsi(Tipo) + Campo(Descricao, Descricao.size()));
}
