// The return codes of the Sweda STX printers and their messages.
#include "VOZaECFSwedaSTXTexto.h"

#include <TextoAnsi.h>

#include <map>
#include <set>

namespace swedastx {

// Makes a text fit to stand as one field of a command: it is cut to the width, and each byte that
// would break the field is swapped for a single other one, so the length never grows. Nothing is
// padded, so a caller that needs a fixed width, as ImprimeCheque does for the payee and the city,
// justifies the result itself. For example "A|B", a tab and "C" with a width of 4 lose the "C" and
// come out as "A/B" and a blank. An empty text stays empty.
QByteArray Campo(const QByteArray& Texto, int Largura, bool Observacao)
{
    // The width counts bytes here, and the cut comes first so that only bytes that will be sent
    // are examined.
    QByteArray t = Texto.left(Largura);
    for (char& c : t) {
        // The bar separates the fields of a command, so one left in the text would push the rest
        // of it into the next field.
        if (c == '|')
            c = '/';
        else if (quint8(c) < 32 && !(Observacao && (c == '\r' || c == '\n')))
            c = ' ';
    }
    return t;
}

// The text is cut twice: by characters before the conversion, so that no more than needed is
// converted, and by bytes in the other overload, which holds the width even if the converted text
// has more bytes than characters.
QByteArray Campo(const QString& Texto, int Largura, bool Observacao)
{
    return Campo(plat::TextoParaAnsi(Texto.left(Largura)), Largura, Observacao);
}

// Gives the driver's own text for a return code, or an empty string for a code outside the table,
// which is how a caller learns that there is none. Having a text does not mean that the command
// failed: several entries only report progress, such as 99 while printing or 104 when a document
// is to be inserted. Code 24 is neither here nor in ConsulteOManual, so a caller has to cope with
// a code that both leave unanswered.
QString MensagemPropria(int Codigo)
{
    // Built at the first call and kept from then on. Each code may appear once: a repeated one
    // would still compile, but only one of its texts would be kept. ReducaoZ and CorrigeEstadoErro
    // look for the digits "0058" and "216" in an error's text, so those digits should stay out of
    // the wording here.
    static const std::map<int, const char*> mensagens = {
        {2, "Documento já Cancelado"},
        {3, "Documento já foi Totalmente Pago"},
        {4, "Documento ainda não foi Totalmente Pago"},
        {5, "Valor do Pagamento excede o Total do Documento"},
        {6, "Item Inválido"},
        {7, "Item já Cancelado"},
        {8, "Quantidade Inválida"},
        {9, "Valor Unitário Inválido"},
        {10, "Valor Total do Item Inválido"},
        {11, "Desconto maior que o Valor do Item"},
        {12, "Acréscimo Inválido"},
        {13, "Desconto Inválido"},
        {14, "Desconto ou Acréscimo já efetuado"},
        {15, "Subtotal não efetuado"},
        {16, "Subtotal já efetuado"},
        {17, "Documento sem Itens"},
        {18, "Valor do Documento igual a zero"},
        {19, "Meio de Pagamento não programado"},
        {20, "Meio de Pagamento não permite Comprovante Vinculado"},
        {21, "Alíquota de Imposto não programada"},
        {22, "Unidade de Medida Inválida"},
        {23, "Erro na Sintaxe do Comando Enviado"},
        {25, "Parâmetro Inválido"},
        {27, "Campo obrigatório não informado"},
        {28, "Tamanho do Campo Inválido"},
        {29, "Comando não reconhecido"},
        {30, "Tabela Cheia"},
        {31, "Descrição já programada"},
        {32, "Índice Inválido"},
        {33, "Totalizador não programado"},
        {34, "Relatório Gerencial não programado"},
        {35, "Comprovante Não Fiscal não programado"},
        {36, "Data Inválida"},
        {37, "Hora Inválida"},
        {40, "Mensagem: Abertura do Movimento"},
        {41, "Documento Fiscal aberto"},
        {42, "Nenhum Documento aberto"},
        {43, "Comprovante Não Fiscal aberto"},
        {44, "Relatório Gerencial aberto"},
        {50, "Comprovante Vinculado aberto"},
        {54, "Mensagem: Aguarde a Impressão"},
        {58, "Comando ou operação inválida!"},
        {59, "Operação não permitida após a Redução Z!"},
        {60, "É necessária a emissão do documento de Redução Z!"},
        {61, "O ECF está em Modo de Intervenção Técnica!"},
        {62, "O ECF está inativo!"},
        {67, "Memória Fiscal esgotada!"},
        {68, "Memória Fiscal quase esgotada!"},
        {74, "Mensagem: Gravando a Memória Fiscal"},
        {80, "Memória de Fita-Detalhe esgotada!"},
        {87, "Número de Série Inválido!"},
        {92, "Cupom Fiscal para cancelar não encontrado!"},
        {93, "Cancelamento não permitido!"},
        {94, "Limite de Comprovantes Vinculados atingido!"},
        {95, "Comprovante de Crédito ou Débito não encontrado!"},
        {96, "Não foram estornados os Comprovantes de Crédito ou Débito emitidos!"},
        {98, "Processando..."},
        {99, "Mensagem: Imprimindo..."},
        {103, "Mensagem: Aguardando a retirada do documento"},
        {104, "Mensagem: Inserir o documento"},
        {105, "Mensagem: Documento posicionado"},
        {109, "Mensagem: Lendo o cheque"},
        {110, "Resultado de leitura MICR-CMC7"},
        {111, "Erro na leitura do cheque!"},
        {112, "Cheque não posicionado!"},
        {113, "Banco não programado!"},
        {114, "Valor do cheque Inválido!"},
        {115, "Favorecido Inválido!"},
        {116, "Cidade Inválida!"},
        {117, "Data do cheque Inválida!"},
        {120, "Período sem movimento!"},
        {121, "Intervalo Inválido!"},
        {122, "Leitura da Memória Fiscal interrompida!"},
        {123, "Erro recuperável!"},
        {124, "Tampa Aberta"},
        {125, "Sem Papel"},
        {126, "Pouco Papel"},
        {127, "Substituir Bobina"},
        {128, "Gaveta Aberta"},
        {130, "Não emitida redução Z!"},
        {131, "Redução Z já emitida!"},
        {132, "Leitura X já emitida!"},
        {133, "Movimento do dia encerrado!"},
        {134, "Operador não identificado!"},
        {135, "Aplicativo não identificado!"},
        {136, "Consumidor já identificado!"},
        {139, "CPF ou CNPJ Inválido!"},
        {140, "Inscrição Estadual Inválida!"},
        {141, "Inscrição Municipal Inválida!"},
        {142, "Cliché não programado!"},
        {148, "Horário de Verão já programado!"},
        {149, "Horário de Verão não programado!"},
        {151, "Divergência de relógio!"},
        {156, "Relógio não programado!"},
        {157, "Relógio Inválido!"},
        {159, "Mensagem: Ajustando o relógio"},
        {160, "Comando não permitido em Cupom Fiscal!"},
        {161, "Comando não permitido em Comprovante Não Fiscal!"},
        {162, "Comando não permitido em Relatório Gerencial!"},
        {163, "Comando não permitido em Comprovante Vinculado!"},
        {164, "Comando permitido somente em Intervenção Técnica!"},
        {165, "Comando não permitido após o Subtotal!"},
        {166, "Comando não permitido antes do Subtotal!"},
        {170, "Número máximo de itens atingido!"},
        {171, "Número máximo de pagamentos atingido!"},
        {172, "Mensagem: Emitindo Leitura da Memória Fiscal"},
        {187, "Erro de comunicação com a Memória de Fita-Detalhe!"},
        {193, "Bitmap não programado!"},
        {195, "Código de barras Inválido!"},
        {196, "Texto Inválido!"},
        {197, "Caractere Inválido no Texto!"},
        {198, "Mensagem: Emitindo Leitura X"},
        {200, "Mensagem: Emitindo Redução Z"},
        {201, "Redução Z automática pendente!"},
        {202, "Totalizador Parcial Inválido!"},
        {203, "Totalizador Não Fiscal Inválido!"},
        {204, "Estorno não permitido!"},
        {205, "Valor do Estorno Inválido!"},
        {206, "Sangria ou Suprimento Inválido!"},
        {207, "Mensagem: Gravando a Fita-Detalhe"},
        {208, "Fita-Detalhe sem dados no intervalo!"},
        {209, "Arquivo da Fita-Detalhe Inválido!"},
        {215, "Data anterior ao último documento emitido pelo ECF!"},
        {216, "A data está avançada em mais de 30 dias em relação ao último documento emitido pelo ECF. Envie o comando de programação do relógio para verificação."},
        {217, "Preparando a impressão da fita-detalhe..."},
        {220, "Mensagem de progressão durante a emissão da Redução Z!"},
        {228, "Mensagem: Aguarde a gravação dos dados"},
        {243, "Redução não encontrada!"},
        {249, "Totalizadores de ISSQN desabilitados, Inscrição Municipal não programada!"},
        {250, "Totalizadores de ICMS desabilitados, CNPJ não programado!"},
    };
    const auto it = mensagens.find(Codigo);
    // The literals are read as UTF-8, so this source has to stay saved in that encoding or the
    // accents would come out wrong.
    return it == mensagens.end() ? QString() : QString::fromUtf8(it->second);
}

// Tells whether a code is one of those known only by number, for which the user is sent to the
// manual.
bool ConsulteOManual(int Codigo)
{
    // No code here is also in the table of MensagemPropria. A code that gains a text there should
    // leave this set, or both functions would answer for it.
    static const std::set<int> codigos = {1,   26,  48,  49,  51,  52,  53,  55,  56,  57,  63,  64,  107, 108,
                                          143, 144, 167, 168, 169, 184, 192, 194, 211, 212, 213, 214, 218, 222,
                                          223, 224, 226, 227, 229, 231, 232, 233, 234, 238, 239, 240};
    return codigos.count(Codigo) != 0;
}

}  // namespace swedastx
