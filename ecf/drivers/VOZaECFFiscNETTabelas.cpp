// The FiscNET tables: tax rates, payment methods, non-fiscal vouchers and managerial reports. Each
// list is loaded by asking the printer for every code it may hold, one exchange a code; the day
// totals come from the money registers, and the payment and voucher totals from indexed registers
// whose first index differs between firmwares, probed once per activation.
#include "VOZaECFFiscNET.h"

#include <TextoAnsi.h>
#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>

#include <optional>

namespace fiscnet_tabelas {

// An index of an indexed register: two digits at least, "TotalDiaNaoFiscal[05]".
QString Indexado(const QString& Registro, int Indice)
{
    // The padding does not cut: 5 becomes "[05]" and 100 would stay "[100]".
    return Registro + QLatin1Char('[') + QString::number(Indice).rightJustified(2, QLatin1Char('0')) + QLatin1Char(']');
}

// The printer's answer to one code, or nothing when the code is not programmed (the error's text
// names the table's error). Any other failure passes on.
template <typename F>
bool PedeCodigo(F&& pede, const char* NaoProgramado)
{
    // The request is one complete exchange, command and Enviar together, so that a refusal is
    // caught here whichever table is being read.
    try {
        pede();
    } catch (const EVOZaECFErro& e) {
        if (QString::fromUtf8(e.what()).contains(QLatin1String(NaoProgramado)))
            return false;
        throw;
    }
    // The answer stays in fsFiscNETResposta, and the caller has to read it before anything else is
    // sent.
    return true;
}

// A position typed by the caller as the printer's code; nothing when it is no integer.
std::optional<int> Codigo(const QString& Posicao)
{
    // Surrounding blanks are accepted and a negative number is returned as it is, so callers that
    // want none test for it. Empty text gives nothing.
    bool ok = false;
    const int v = Posicao.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString Texto(const QByteArray& Valor)
{
    return plat::AnsiParaTexto(Valor);
}

// Looks at the first character alone, in upper case, and tells whether it is one of the two given.
// Callers use it both ways, with 'T' and 'Y' for yes and with 'F' and 'N' for no; an empty value
// matches neither.
bool Verdade(const QByteArray& Valor, char a, char b)
{
    const char c = Valor.isEmpty() ? ' ' : char(QChar::fromLatin1(Valor.at(0)).toUpper().toLatin1());
    return c == a || c == b;
}

// A loading that fails leaves its list absent and raises the failure: the caller (the sale's rate
// check, the fiscal menu) says why instead of finding no entries, and the next use loads again.
template <typename L, typename F>
void CarregaOuDescarta(std::unique_ptr<L>& Lista, F&& Corpo)
{
    // Lista is the member itself, so the reset is what makes the next "if (!list)" test load
    // again. A half-filled list would pass for a complete one.
    try {
        Corpo();
    } catch (...) {
        Lista.reset();
        throw;
    }
}

}  // namespace fiscnet_tabelas

void TVOZaECFFiscNET::CarregaAliquotas()
{
    // The base call comes first because the entries below are added to the list it leaves in
    // fpAliquotas.
    TVOZaECFClass::CarregaAliquotas();
    fiscnet_tabelas::CarregaOuDescarta(fpAliquotas, [&] {
        // Sixteen codes are asked for and the gaps skipped, so an entry's position may differ from
        // its code: with 0 and 2 programmed, code 2 is in position 1.
        for (int codigo = 0; codigo <= 15; ++codigo) {
            const bool achou = fiscnet_tabelas::PedeCodigo(
                [&] {
                    fsFiscNETComando->SetNomeComando(QStringLiteral("LeAliquota"));
                    fsFiscNETComando->AddParamInteger(QStringLiteral("CodAliquotaProgramavel"), codigo);
                    Enviar();
                },
                "ErroCMDAliquotaNaoCarregada");
            if (!achou)
                continue;
            // This refers to the live answer, not to a copy, so every field is taken before the
            // next round sends its command.
            const TVOZaECFFiscNETResposta& r = *fsFiscNETResposta;
            QByteArray percentual = r.Valor("PercentualAliquota").trimmed();
            // A decimal comma is turned into a point before parsing: "18,00" is read as "18.00".
            percentual.replace(',', '.');
            bool ok = false;
            const plat::Decimal taxa = plat::Decimal::deTexto(QString::fromLatin1(percentual), &ok);
            // One unreadable percentage discards the whole list, as the error passes through
            // CarregaOuDescarta.
            if (!ok)
                throw EVOZaECFErro(QStringLiteral("Alíquota inválida: ") + fiscnet_tabelas::Texto(r.Valor("PercentualAliquota")));
            auto a = std::make_unique<TVOZaECFAliquota>();
            a->Indice = fiscnet_tabelas::Texto(r.Valor("CodAliquotaProgramavel"));
            a->Aliquota = taxa;
            // A rate is a service rate, 'S', when the printer clearly answers no to
            // "AliquotaICMS". An empty or unknown answer counts as 'T'.
            a->SetTipo(fiscnet_tabelas::Verdade(r.Valor("AliquotaICMS"), 'F', 'N') ? QLatin1Char('S') : QLatin1Char('T'));
            fpAliquotas->Add(std::move(a));
        }
    });
}

void TVOZaECFFiscNET::LerTotaisAliquota()
{
    if (!fpAliquotas)
        CarregaAliquotas();
    // The register is named by the rate's own code, not by its position, so gaps in the table do
    // not shift the totals. The code goes unpadded, as the printer reported it.
    for (const auto& a : *fpAliquotas)
        a->Total = LeRegistradorMoeda(QStringLiteral("TotalDiaValorAliquota[") + a->Indice.trimmed() + QLatin1Char(']'));
}

void TVOZaECFFiscNET::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao)
{
    // Whatever is not 'S' is taken as 'T', and this choice decides both the description's prefix
    // and the "AliquotaICMS" flag.
    const QChar tipo = Tipo.toUpper() == QLatin1Char('S') ? QLatin1Char('S') : QLatin1Char('T');
    const QString descricao = (tipo == QLatin1Char('T') ? QStringLiteral("ICMS: ") : QStringLiteral("ISS: ")) +
                              QString::fromLatin1(TVOZaECFFiscNETComando::Numero(Aliquota)) + QLatin1Char('%');
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("DefineAliquota"));
    c.AddParamBool(QStringLiteral("AliquotaICMS"), tipo == QLatin1Char('T'));
    // Without a usable position -1 is sent, and the code recorded below is the one in the
    // printer's answer.
    c.AddParamInteger(QStringLiteral("CodAliquotaProgramavel"), fiscnet_tabelas::Codigo(Posicao).value_or(-1));
    c.AddParamString(QStringLiteral("DescricaoAliquota"), plat::TextoParaAnsi(descricao));
    c.AddParamDouble(QStringLiteral("PercentualAliquota"), Aliquota);
    Enviar();
    // The new rate is added only to a list already loaded. Starting one here would leave a single
    // entry that later calls would take for the full table; an absent list gets the rate when it
    // is next loaded.
    if (fpAliquotas) {
        auto a = std::make_unique<TVOZaECFAliquota>();
        a->Indice = fiscnet_tabelas::Texto(fsFiscNETResposta->Valor("CodAliquotaProgramavel"));
        a->Aliquota = Aliquota;
        a->SetTipo(tipo);
        fpAliquotas->Add(std::move(a));
    }
}

void TVOZaECFFiscNET::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
    fiscnet_tabelas::CarregaOuDescarta(fpFormasPagamentos, [&] {
        // -2 is the fixed cash method, ahead of the programmable ones.
        for (int codigo = -2; codigo <= 14; ++codigo) {
            // The codes asked for are thus -2 and then 0 to 14, sixteen exchanges in all.
            if (codigo == -1)
                continue;
            const bool achou = fiscnet_tabelas::PedeCodigo(
                [&] {
                    fsFiscNETComando->SetNomeComando(QStringLiteral("LeMeioPagamento"));
                    fsFiscNETComando->AddParamInteger(QStringLiteral("CodMeioPagamentoProgram"), codigo);
                    Enviar();
                },
                "ErroCMDFormaPagamentoIndefinida");
            if (!achou)
                continue;
            const TVOZaECFFiscNETResposta& r = *fsFiscNETResposta;
            auto f = std::make_unique<TVOZaECFFormaPagamento>();
            f->Indice = fiscnet_tabelas::Texto(r.Valor("CodMeioPagamentoProgram"));
            // The description in the list is the printer's short name, which
            // ProgramaFormaPagamento cuts to 16 characters, not the longer
            // "DescricaoMeioPagamento".
            f->Descricao = fiscnet_tabelas::Texto(r.Valor("NomeMeioPagamento"));
            f->PermiteVinculado = fiscnet_tabelas::Verdade(r.Valor("PermiteVinculado"), 'T', 'Y');
            fpFormasPagamentos->Add(std::move(f));
        }
    });
}

int TVOZaECFFiscNET::ProcuraBase(const QString& Registro)
{
    // Finds a register's first valid index by reading upwards from 0 and discarding the values.
    // Error 11017 means to try the next one, and any other failure passes on. A firmware that
    // starts at 33 costs 34 exchanges, which is why the callers keep the result.
    for (int i = 0; i <= 99; ++i) {
        try {
            LeRegistradorMoeda(fiscnet_tabelas::Indexado(Registro, i));
            return i;
        } catch (const EVOZaECFErro& e) {
            if (!QString::fromUtf8(e.what()).contains(QLatin1String("11017")))
                throw;
        }
    }
    throw EVOZaECFErro(QStringLiteral("Índice de totalizador não encontrado: ") + Registro);
}

void TVOZaECFFiscNET::LerTotaisFormaPagamento()
{
    if (!fpFormasPagamentos)
        CarregaFormasPagamento();
    const QString registro = QStringLiteral("TotalDiaMeioPagamento");
    // 99 stands for a base not yet looked for. If the search fails the member keeps it, and the
    // next call searches again.
    if (fsBaseTotalDiaMeioPagamento == 99)
        fsBaseTotalDiaMeioPagamento = ProcuraBase(registro);
    int p = 0;
    for (const auto& f : *fpFormasPagamentos) {
        // The register follows the position in the list: the first entry has the cash register to
        // itself, and the others count from the base. With base 1, the third entry (p = 2) reads
        // "TotalDiaMeioPagamento[02]". The order of loading, cash first, must therefore be kept.
        f->Total = LeRegistradorMoeda(p == 0 ? QStringLiteral("TotalDiaDinheiro")
                                             : fiscnet_tabelas::Indexado(registro, fsBaseTotalDiaMeioPagamento + p - 1));
        ++p;
    }
}

void TVOZaECFFiscNET::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("DefineMeioPagamento"));
    const std::optional<int> codigo = fiscnet_tabelas::Codigo(Posicao);
    // A missing or negative code leaves the parameter out, unlike ProgramaAliquota, which sends
    // -1.
    if (codigo && *codigo >= 0)
        c.AddParamInteger(QStringLiteral("CodMeioPagamentoProgram"), *codigo);
    c.AddParamString(QStringLiteral("DescricaoMeioPagamento"), plat::TextoParaAnsi(Descricao.left(80)));
    c.AddParamString(QStringLiteral("NomeMeioPagamento"), plat::TextoParaAnsi(Descricao.left(16)));
    c.AddParamBool(QStringLiteral("PermiteVinculado"), PermiteVinculado);
    Enviar();
    if (fpFormasPagamentos) {
        auto f = std::make_unique<TVOZaECFFormaPagamento>();
        // The code is taken from the answer, since the caller may have given none.
        f->Indice = fiscnet_tabelas::Texto(fsFiscNETResposta->Valor("CodMeioPagamentoProgram"));
        f->Descricao = Descricao;
        f->PermiteVinculado = PermiteVinculado;
        fpFormasPagamentos->Add(std::move(f));
    }
}

void TVOZaECFFiscNET::CarregaComprovantesNaoFiscais()
{
    // As with the rates, the base call has to leave the list that the loop fills, with codes 0 to
    // 14 and gaps skipped.
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    fiscnet_tabelas::CarregaOuDescarta(fpComprovantesNaoFiscais, [&] {
        for (int codigo = 0; codigo <= 14; ++codigo) {
            const bool achou = fiscnet_tabelas::PedeCodigo(
                [&] {
                    fsFiscNETComando->SetNomeComando(QStringLiteral("LeNaoFiscal"));
                    fsFiscNETComando->AddParamInteger(QStringLiteral("CodNaoFiscal"), codigo);
                    Enviar();
                },
                "ErroCMDNaoFiscalIndefinido");
            if (!achou)
                continue;
            auto n = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
            n->Indice = fiscnet_tabelas::Texto(fsFiscNETResposta->Valor("CodNaoFiscal"));
            n->Descricao = fiscnet_tabelas::Texto(fsFiscNETResposta->Valor("NomeNaoFiscal"));
            fpComprovantesNaoFiscais->Add(std::move(n));
        }
    });
}

void TVOZaECFFiscNET::LerTotaisComprovanteNaoFiscal()
{
    if (!fpComprovantesNaoFiscais)
        CarregaComprovantesNaoFiscais();
    const QString registro = QStringLiteral("TotalDiaNaoFiscal");
    // Vouchers have a base of their own, found and kept in the same way as that of the payment
    // methods.
    if (fsBaseTotalDiaNaoFiscal == 99)
        fsBaseTotalDiaNaoFiscal = ProcuraBase(registro);
    int p = 0;
    for (const auto& n : *fpComprovantesNaoFiscais) {
        // Here the first entry has no separate register, so the position is added to the base
        // directly. One index serves both the total and the counter: with base 5, the third
        // voucher reads "TotalDiaNaoFiscal[07]" and "CON[07]".
        const int k = fsBaseTotalDiaNaoFiscal + p++;
        n->Total = LeRegistradorMoeda(fiscnet_tabelas::Indexado(registro, k));
        n->Contador = LeRegistradorInteiro(fiscnet_tabelas::Indexado(QStringLiteral("CON"), k));
    }
}

void TVOZaECFFiscNET::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao)
{
    const QChar tipo = Tipo.isEmpty() ? QLatin1Char(' ') : Tipo.at(0).toUpper();
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("DefineNaoFiscal"));
    // As for the rates, -1 goes out when Posicao is no integer, and the entry below takes its code
    // from the answer.
    c.AddParamInteger(QStringLiteral("CodNaoFiscal"), fiscnet_tabelas::Codigo(Posicao).value_or(-1));
    c.AddParamString(QStringLiteral("DescricaoNaoFiscal"), plat::TextoParaAnsi(Descricao));
    c.AddParamString(QStringLiteral("NomeNaoFiscal"), plat::TextoParaAnsi(Descricao));
    // The flag is false for a type starting with "-", "0" or "F" in either case. Any other is
    // true, including an empty one, which was turned into a blank above.
    c.AddParamBool(QStringLiteral("TipoNaoFiscal"), !QStringLiteral("-0F").contains(tipo));
    Enviar();
    if (fpComprovantesNaoFiscais) {
        auto n = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
        n->Indice = fiscnet_tabelas::Texto(fsFiscNETResposta->Valor("CodNaoFiscal"));
        n->Descricao = Descricao;
        fpComprovantesNaoFiscais->Add(std::move(n));
    }
}

void TVOZaECFFiscNET::CarregaRelatoriosGerenciais()
{
    TVOZaECFClass::CarregaRelatoriosGerenciais();
    fiscnet_tabelas::CarregaOuDescarta(fpRelatoriosGerenciais, [&] {
        // Twenty codes, from 0: report 0, which AbreRelatorioGerencial defines when needed, is
        // listed here like the others once it exists.
        for (int codigo = 0; codigo <= 19; ++codigo) {
            const bool achou = fiscnet_tabelas::PedeCodigo(
                [&] {
                    fsFiscNETComando->SetNomeComando(QStringLiteral("LeGerencial"));
                    fsFiscNETComando->AddParamInteger(QStringLiteral("CodGerencial"), codigo);
                    Enviar();
                },
                "ErroCMDGerencialNaoDefinido");
            if (!achou)
                continue;
            auto g = std::make_unique<TVOZaECFRelatorioGerencial>();
            g->Indice = fiscnet_tabelas::Texto(fsFiscNETResposta->Valor("CodGerencial"));
            g->Descricao = fiscnet_tabelas::Texto(fsFiscNETResposta->Valor("NomeGerencial"));
            fpRelatoriosGerenciais->Add(std::move(g));
        }
    });
}

void TVOZaECFFiscNET::LerTotaisRelatoriosGerenciais()
{
    // The reports are loaded on first use; if that fails the error leaves before any counter is
    // read.
    if (!fpRelatoriosGerenciais)
        CarregaRelatoriosGerenciais();
    // The index exactly as the printer reported it: these registers are not zero-filled.
    for (const auto& g : *fpRelatoriosGerenciais)
        g->Contador = LeRegistradorInteiro(QStringLiteral("CER[") + g->Indice + QLatin1Char(']'));
}

void TVOZaECFFiscNET::ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao)
{
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("DefineGerencial"));
    const std::optional<int> codigo = fiscnet_tabelas::Codigo(Posicao);
    // A position that is missing, not a number or negative leaves "CodGerencial" out of the
    // command, as for the payment methods.
    if (codigo && *codigo >= 0)
        c.AddParamInteger(QStringLiteral("CodGerencial"), *codigo);
    c.AddParamString(QStringLiteral("DescricaoGerencial"), plat::TextoParaAnsi(Descricao));
    c.AddParamString(QStringLiteral("NomeGerencial"), plat::TextoParaAnsi(Descricao));
    Enviar();
    // An absent list stays absent, so that the next use loads every report from the printer, this
    // one among them.
    if (fpRelatoriosGerenciais) {
        auto g = std::make_unique<TVOZaECFRelatorioGerencial>();
        // LerTotaisRelatoriosGerenciais puts this index into the register's name unchanged, so it
        // is kept as the printer wrote it.
        g->Indice = fiscnet_tabelas::Texto(fsFiscNETResposta->Valor("CodGerencial"));
        g->Descricao = Descricao;
        fpRelatoriosGerenciais->Add(std::move(g));
    }
}
