/*
 * Stores a payment answer as numbered text lines and maps them onto the common response fields.
 * GravaInformacao escapes control and non-ASCII bytes, so that a receipt with line breaks fits on
 * one line, and ConteudoToProperty takes the escapes out again. Both work on m_conteudo, so a
 * newly written line shows in the fields only after the next mapping. The instalments are built
 * last, once their count is known.
 */
#include "VOZaTEFDRespCliDTEF.h"

#include "VOZaTEFDArquivo.h"

#include <TextoAnsi.h>

#include <cctype>

// The byte is read as unsigned so that an accented ANSI character gives two digits and not a
// negative number. The x stays small, as DesEscapar expects, and short values are padded: a line
// feed (10) becomes \x0A.
QByteArray TVOZaTEFDRespCliDTEF::Escapar(const QByteArray& ATexto)
{
    QByteArray r;
    r.reserve(ATexto.size());
    for (const char c : ATexto) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b > 127)
            r += "\\x" + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
        else
            r += c;
    }
    return r;
}

QByteArray TVOZaTEFDRespCliDTEF::DesEscapar(const QByteArray& ATexto)
{
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    QByteArray r;
    r.reserve(ATexto.size());
    for (qsizetype i = 0; i < ATexto.size(); ++i) {
        // An escape needs all four characters, so i + 3 must still lie inside the text; a cut one,
        // such as a closing \x0, is copied as it stands.
        if (ATexto[i] == '\\' && i + 3 < ATexto.size() && ATexto[i + 1] == 'x' && hex(ATexto[i + 2]) &&
            hex(ATexto[i + 3])) {
            r += char(ATexto.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
        } else {
            r += ATexto[i];
        }
    }
    return r;
}

void TVOZaTEFDRespCliDTEF::GravaInformacao(int AIdentificacao, const QByteArray& AInformacao)
{
    m_conteudo->GravaInformacao(AIdentificacao, 0, plat::AnsiParaTexto(Escapar(AInformacao)));
}

void TVOZaTEFDRespCliDTEF::ConteudoToProperty()
{
    // The total starts at zero because the lines add to it: 100.00 in 899-103, 20.00 in 130 and a
    // discount of 5.00 in 135 give 115.00, in whatever order they stand.
    ValorTotal = plat::Decimal();
    ImagemComprovante1aVia().clear();
    ImagemComprovante2aVia().clear();

    TVOZaTEFDArquivo& c = *m_conteudo;
    for (int i = 0; i < c.Count(); ++i) {
        TVOZaTEFDLinha* linha = c.Linha(i);
        const int id = linha->Identificacao();
        const int seq = linha->Sequencia();
        const TVOZaInformacao& info = *linha->Informacao();
        const QString guardado = info.AsString();
        // The escapes stand for ANSI bytes, so they are decoded in ANSI before the conversion to
        // text. guardado keeps the stored form, escapes included.
        const QString texto = plat::AnsiParaTexto(DesEscapar(plat::TextoParaAnsi(guardado)));
        auto linhas = [&] { return texto.split(QStringLiteral("\r\n")); };
        switch (id) {
        case 100: ModalidadePagto = texto; break;
        case 101: ModalidadeExtenso = texto; break;
        case 102: ModalidadePagtoDescrita = texto; break;
        case 105:
            DataHoraTransacaoComprovante = info.AsTimeStampSQL();
            DataHoraTransacaoHost = DataHoraTransacaoComprovante;
            break;
        case 120: Autenticacao = texto; break;
        case 121: ImagemComprovante1aVia() = linhas(); break;
        case 122: ImagemComprovante2aVia() = linhas(); break;
        case 130:
            Saque = info.AsFloat();
            ValorTotal = ValorTotal + Saque;
            break;
        case 131: Instituicao = texto; break;
        case 133: CodigoAutorizacaoTransacao = guardado; break;
        case 134: NSU = guardado; break;
        case 135:
            Desconto = info.AsFloat();
            ValorTotal = ValorTotal - Desconto;
            break;
        case 501: TipoPessoa = info.AsInteger() == 0 ? QLatin1Char('J') : QLatin1Char('F'); break;
        case 502: DocumentoPessoa = texto; break;
        case 505: QtdParcelas = ParcelasDe(*linha); break;
        case 506: DataPreDatado = info.AsDate(); break;
        case 527: DataVencimento = info.AsDate(); break;
        case 613:
            CMC7 = texto;
            // Characters 21 to 26; a shorter code leaves Cheque short or empty.
            Cheque = texto.mid(20, 6);
            break;
        case 626: Banco = texto; break;
        case 627: Agencia = texto; break;
        case 628: AgenciaDC = texto; break;
        case 629: Conta = texto; break;
        case 630: ContaDC = texto; break;
        case 899:
            switch (seq) {
            case 1: SetCNFEnviadoInterno(guardado.toUpper() == QLatin1String("S")); break;
            case 2: SetIndiceFPG_ECFInterno(guardado); break;
            case 3: SetOrdemPagamentoInterno(info.AsInteger()); break;
            case 100: Header = texto; break;
            case 101: ID = info.AsInteger(); break;
            case 102: DocumentoVinculado = texto; break;
            case 103: ValorTotal = ValorTotal + info.AsFloat(); break;
            case 104: Rede = guardado; break;
            case 130: TextoEspecialOperador = guardado; break;
            default: break;
            }
            break;
        default: break;
        }
    }

    // Sequence i of 141 and 142 makes instalment i: a count of 2 reads 141-001, 142-001, 141-002
    // and 142-002. A count of zero leaves the list empty.
    Parcelas()->Clear();
    for (int i = 1; i <= QtdParcelas; ++i) {
        auto p = std::make_unique<TVOZaTEFDRespParcela>();
        p->Vencimento = c.LeInformacao(141, i)->AsDate();
        p->Valor = c.LeInformacao(142, i)->AsFloat();
        Parcelas()->Add(std::move(p));
    }
}
