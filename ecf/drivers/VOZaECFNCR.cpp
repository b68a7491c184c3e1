/*
 * Talks to a serial fiscal printer in numbered, checksummed packets and turns its answers into
 * fields or error texts. Comando fills the command object and starts the exchange.
 * EnviaComando_ECF then sends the packet until it is acknowledged, asks for the reply with ENQ and
 * hands the bytes to the reply object, which checks them and cuts them by a width table. The
 * command and reply objects are shared state: results are read from the reply object after the
 * call and last until the next exchange. Ativar must come first, because it synchronises the
 * sequence number and reads what the printer offers.
 */
#include "VOZaECFNCR.h"

#include <VOZaDevice.h>

#include <Relogio.h>

#include <QScopeGuard>

#include <cctype>
#include <map>
#include <utility>
#include <vector>

namespace ncr {
namespace {

// Opens a command packet and also a data reply. It stays outside the checksum in both directions.
constexpr char SOH = '\x01';
// Sent alone once a packet has been accepted, to ask for its reply.
constexpr char ENQ = '\x05';
// The one answer to a packet that lets the exchange go on to the reply.
constexpr char ACK = '\x06';
// Busy: the same step is repeated after a second until the time-out runs out.
constexpr char DC1 = '\x11';
// Not recognised. After a packet the user is offered another try; after ENQ it ends the exchange
// with an error.
constexpr char NAK = '\x15';
// Sent alone by Sincronizar; the printer answers with the same byte followed by its sequence
// number.
constexpr char SYN = '\x16';
// Opens an error reply, which carries a group byte and a code byte at positions 3 and 4 in place
// of data.
constexpr char CAN = '\x18';

// The widths of the reply's fields, by command code.
const std::map<int, std::vector<int>>& LargurasCampos()
{
    // The order of the widths is the order of the fields, so a field's index is its position in
    // the list, from 0. For command 187 the widths before index 11 add up to 15, so that field is
    // the two data bytes at offset 15. Inserting or removing a width shifts each later field that
    // callers read by index. A command with no entry still succeeds but yields no fields.
    static const std::map<int, std::vector<int>> t{
        {1, {20, 1, 20, 7, 20, 19, 6, 6, 1}},
        {3, {3, 20, 20, 20, 18, 6, 6, 1}},
        {7, {3}},
        {12, {6, 6, 1}},
        {15, {4}},
        {60, {1, 6, 6, 6, 1, 4, 6, 3, 18, 6}},
        {63, {1}},
        {64, {2, 2, 4, 1, 1}},
        {65, {1, 6}},
        {66, {1, 1, 1}},
        {67, {1}},
        {68, {1}},
        {69, {18}},
        {70, {18}},
        {71, {18}},
        {72, {18, 18}},
        {74, {18, 4, 4, 4, 4}},
        {76, {6, 18}},
        {160, {2}},
        {161, {4, 6, 6, 1}},
        {162, {15, 6, 6, 1}},
        {163, {2}},
        {165, {2}},
        {166, {1, 15, 6, 6, 1}},
        {167, {2}},
        {169, {2}},
        {187, {3, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 2, 4}},
        {189, {2, 2, 2, 6, 6, 1}},
        {220, {6}},
        {221, {6}},
        {224, {4, 4, 4}},
        {225, {2, 2, 1, 2, 18}},
        {226, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    return t;
}

// Groups 1 to 6 name the fault of a parameter whatever its position (the code byte).
const char* const TextosParametro[] = {
    "Tamanho do parâmetro menor que o mínimo permitido.",
    "Tamanho do parâmetro maior que o máximo permitido.",
    "Conteúdo do parâmetro inválido.",
    "Falta parâmetro.",
    "Excesso de parâmetros.",
    "Caractere inválido no parâmetro.",
};

// Every other group: the pair selects the text.
const std::map<std::pair<int, int>, const char*>& TextosErro()
{
    // The key is the group byte and the code byte of an error reply: 21 and 64 give "Fim de
    // bobina.". Each pair may appear only once, since the map keeps a single entry for a repeated
    // key without complaint. The texts are read back as UTF-8, so the source must stay in that
    // encoding. A pair that is absent gives an empty description, while the numbers still reach
    // the message.
    static const std::map<std::pair<int, int>, const char*> t{
        // The link protocol.
        {{7, 1}, "Ocorreu erro no envio do pacote de comando."},
        {{7, 2}, "Ocorreu timeout na recepção da resposta do protocolo confirmando a recepção do pacote de comando."},
        {{7, 3}, "O pacote de comando recebido pelo ECF contém erro de protocolo ou checksum."},
        {{7, 4}, "Foi recebido um caractere de controle diferente de ACK, WAK e NAK como resposta a um pacote de comando enviado."},
        {{7, 5}, "Ocorreu erro no envio de uma solicitação de status."},
        {{7, 6}, "Ocorreu timeout na recepção da resposta de uma solicitação de status."},
        {{7, 7}, "Foi recebido um caractere de controle diferente de CAN, SOH e WAK como resposta a uma solicitação de status."},
        {{7, 9}, "Ocorreu erro no envio do pacote de sincronismo."},
        {{7, 10}, "Ocorreu timeout na recepção da resposta de um pedido de sincronismo."},
        {{7, 11}, "Foi recebido um caractere de controle diferente de SYN e WAK como resposta a um pedido de sincronismo."},
        {{7, 12}, "A porta serial não foi iniciada."},
        // The linked receipt's copy area.
        {{8, 1}, "Área de segunda via do Comprovante de Crédito ou Débito esgotada."},
        // Day opening and Z reduction.
        {{9, 0}, "O comando de Início do Dia não pode ser executado sem que o último dia de movimento seja reduzido."},
        {{9, 1}, "Sem a realização do comando Início do Dia, é permitida apenas a emissão de Leitura X e Leitura da Memória Fiscal."},
        {{9, 2}, "Esgotada a quantidade máxima de Reduções Z suportada pelo ECF."},
        {{9, 3}, "Esgotada a área da Memória Fiscal destinada a gravação de Reduções Z."},
        {{9, 253}, "Já passam de 2:00 hs da manhã do dia seguinte ao dia do movimento corrente. O início de um novo Cupom Fiscal, Comprovante Não Fiscal e Relatório Gerencial somente será permitido após a abertura de uma nova data de movimento."},
        {{9, 254}, "O horário do ECF é anterior ao horário mínimo programado para a emissão de Reduções Z."},
        {{9, 255}, "Já foi realizada uma Redução Z na data corrente."},
        // Commands and text placement.
        {{10, 0}, "Comando inválido recebido pelo firmware."},
        {{10, 1}, "Não é possível a impressão de texto genérico na seção corrente do documento."},
        {{10, 3}, "Excedida a quantidade de avanços de linha na seção corrente do documento."},
        // Set-up prerequisites, users, versions, readings by range.
        {{11, 0}, "É mandatório realizar o acerto do relógio interno do ECF."},
        {{11, 1}, "É mandatório programar o número de série do ECF."},
        {{11, 2}, "É mandatório programar o número do ECF na loja."},
        {{11, 3}, "É mandatório programar o CNPJ do usuário."},
        {{11, 4}, "É mandatório programar a Inscrição Estadual do usuário."},
        {{11, 5}, "É mandatório programar a Inscrição Municipal do usuário."},
        {{11, 6}, "É mandatório programar o símbolo da moeda."},
        {{11, 7}, "É mandatório programar o cabeçalho do usuário."},
        {{11, 8}, "É mandatório programar ao menos uma alíquota."},
        {{11, 16}, "É mandatório programar o horário mínimo para a Redução Z."},
        {{11, 32}, "É mandatório programar os meios de pagamento."},
        {{11, 48}, "Usuário não programado no ECF."},
        {{11, 49}, "Quantidade máxima de usuários esgotada."},
        {{11, 50}, "O usuário informado já está programado."},
        {{11, 51}, "O CNPJ informado é inválido."},
        {{11, 53}, "A Inscrição Estadual informada é inválida."},
        {{11, 64}, "Versão do software básico não programada."},
        {{11, 65}, "Versão do software básico inválida."},
        {{11, 66}, "A versão do software básico não confere com a gravada na Memória Fiscal."},
        {{11, 67}, "Quantidade máxima de gravações de versão esgotada."},
        {{11, 68}, "Data de gravação da versão inválida."},
        {{11, 69}, "Hora de gravação da versão inválida."},
        {{11, 80}, "Programação não permitida após a primeira Redução Z."},
        {{11, 157}, "Intervalo de datas inválido para a leitura."},
        {{11, 158}, "Intervalo de Reduções Z inválido para a leitura."},
        {{11, 159}, "Intervalo de COO inválido para a leitura."},
        {{11, 179}, "Data inicial da leitura posterior à data final."},
        {{11, 180}, "Data inicial da leitura anterior à primeira gravação da Memória Fiscal."},
        {{11, 181}, "Data final da leitura posterior à última gravação da Memória Fiscal."},
        {{11, 182}, "Redução Z inicial da leitura posterior à final."},
        {{11, 183}, "Redução Z inicial da leitura não gravada na Memória Fiscal."},
        {{11, 184}, "Redução Z final da leitura não gravada na Memória Fiscal."},
        {{11, 186}, "COO inicial da leitura posterior ao final."},
        {{11, 187}, "COO inicial da leitura não encontrado na Memória de Fita Detalhe."},
        {{11, 188}, "COO final da leitura não encontrado na Memória de Fita Detalhe."},
        {{11, 189}, "Nenhum documento encontrado no intervalo da leitura."},
        {{11, 190}, "Leitura interrompida pelo operador."},
        {{11, 191}, "Leitura não disponível neste modelo de ECF."},
        {{11, 204}, "Programação não permitida com dia de movimento aberto."},
        {{11, 205}, "Programação não permitida com documento aberto."},
        {{11, 206}, "Programação permitida apenas após a Redução Z."},
        {{11, 207}, "Programação permitida apenas em Modo de Intervenção Técnica."},
        {{11, 222}, "Parâmetros de configuração do ECF inconsistentes."},
        {{11, 238}, "Comando não disponível nesta versão do software básico."},
        {{11, 246}, "O ECF não está inicializado."},
        {{11, 247}, "O ECF já está inicializado."},
        {{11, 248}, "O ECF encontra-se em Modo de Intervenção Técnica."},
        {{11, 249}, "O ECF encontra-se bloqueado."},
        {{11, 251}, "O ECF encontra-se em Modo de Treinamento."},
        {{11, 252}, "O comando enviado não pode ser submetido ao ECF em Modo de Treinamento."},
        {{11, 253}, "O comando enviado somente pode ser submetido ao ECF em Modo de Operação Fiscal."},
        {{11, 254}, "O comando enviado somente pode ser submetido ao ECF em Modo de Intervenção Técnica."},
        {{11, 255}, "O ECF encontra-se fora de operação."},
        // Open documents, linked receipts, cancellation.
        {{12, 4}, "O comando enviado não pode ser executado pois existe um Cupom Fiscal aberto."},
        {{12, 7}, "O comando enviado não pode ser executado pois existe um Comprovante Não Fiscal aberto."},
        {{12, 9}, "O comando enviado não pode ser executado pois existe um Comprovante de Crédito ou Débito aberto."},
        {{12, 13}, "O comando enviado não pode ser executado pois existe um Estorno de Comprovante de Crédito ou Débito aberto."},
        {{12, 14}, "O comando enviado não pode ser executado pois existe um Relatório Gerencial aberto."},
        {{12, 15}, "O comando enviado não pode ser executado pois o ECF está em repouso."},
        {{12, 227}, "O pagamento informado não permite Comprovante de Crédito ou Débito."},
        {{12, 228}, "O pagamento informado não possui Comprovante de Crédito ou Débito a estornar."},
        {{12, 229}, "O Comprovante de Crédito ou Débito deste pagamento já foi emitido."},
        {{12, 230}, "O Comprovante de Crédito ou Débito deste pagamento já foi estornado."},
        {{12, 231}, "Quantidade máxima de Comprovantes de Crédito ou Débito do documento esgotada."},
        {{12, 233}, "O documento anterior não é um Cupom Fiscal."},
        {{12, 234}, "O documento anterior não é um Comprovante Não Fiscal."},
        {{12, 235}, "O documento anterior não possui pagamentos."},
        {{12, 238}, "Sequência de pagamento inexistente no documento."},
        {{12, 239}, "Valor do Comprovante de Crédito ou Débito maior que o do pagamento."},
        {{12, 240}, "Comprovante de Crédito ou Débito não permitido após a Redução Z."},
        {{12, 243}, "Tempo para emissão do Comprovante de Crédito ou Débito esgotado."},
        {{12, 245}, "O documento atual não permite Comprovante de Crédito ou Débito."},
        {{12, 246}, "O documento atual não permite estorno de Comprovante de Crédito ou Débito."},
        {{12, 247}, "O documento anterior não permite Comprovante de Crédito ou Débito."},
        {{12, 248}, "O documento anterior não permite estorno de Comprovante de Crédito ou Débito."},
        {{12, 249}, "O documento anterior já foi encerrado."},
        {{12, 250}, "Nenhum documento foi emitido desde a última Redução Z."},
        {{12, 251}, "O documento atual não pode ser encerrado."},
        {{12, 252}, "O documento anterior não pode ser cancelado após a emissão de outro documento."},
        {{12, 253}, "O documento anterior não permite cancelamento."},
        {{12, 254}, "O documento anterior já foi cancelado."},
        {{12, 255}, "O documento atual não permite cancelamento."},
        // Order of the steps inside a document.
        {{13, 0}, "Comando não pode ser executado em documento sem itens."},
        {{13, 1}, "Comando não pode ser executado após o último item ter sido cancelado."},
        {{13, 2}, "Comando não pode ser executado após o registro de desconto ou acréscimo no item."},
        {{13, 3}, "Comando não pode ser executado em documento já totalizado."},
        {{13, 4}, "Comando não pode ser executado em documento sem pagamentos."},
        {{13, 5}, "Comando não pode ser executado em documentos ainda não totalmente pagos."},
        {{13, 6}, "Comando não pode ser executado em documentos totalmente pagos."},
        {{13, 7}, "Comando não pode ser executado em documento ainda não totalizado."},
        {{13, 8}, "Comando não pode ser executado após o registro de desconto ou acréscimo no subtotal."},
        {{13, 9}, "Comando não pode ser executado após a identificação do consumidor."},
        {{13, 10}, "Comando não pode ser executado após a impressão da mensagem promocional."},
        {{13, 11}, "Comando não pode ser executado na seção corrente do documento."},
        // Clock and summer time.
        {{16, 0}, "Data inválida."},
        {{16, 1}, "Hora inválida."},
        {{16, 2}, "O relógio interno do ECF não encontra-se no horário de verão."},
        {{16, 3}, "O relógio interno do ECF encontra-se no horário de verão."},
        {{16, 4}, "A data informada é anterior à da última gravação da Memória Fiscal."},
        {{16, 5}, "A data informada é anterior à do último documento emitido."},
        {{16, 8}, "O acerto do relógio somente é permitido imediatamente após a Redução Z."},
        {{16, 9}, "A alteração do horário de verão somente é permitida imediatamente após a Redução Z."},
        {{16, 10}, "A alteração do horário de verão já foi realizada no dia de movimento."},
        // Registers: partial, non-fiscal, payment, unit, managerial report.
        {{17, 0}, "Totalizador parcial não programado."},
        {{17, 1}, "Totalizador parcial já programado."},
        {{17, 2}, "Quantidade máxima de totalizadores parciais esgotada."},
        {{17, 3}, "Alíquota não programada."},
        {{17, 4}, "Alíquota já programada."},
        {{17, 6}, "Totalizador não fiscal não programado."},
        {{17, 7}, "Totalizador não fiscal já programado."},
        {{17, 8}, "Quantidade máxima de totalizadores não fiscais esgotada."},
        {{17, 10}, "Meio de pagamento não programado."},
        {{17, 11}, "Meio de pagamento já programado."},
        {{17, 13}, "Quantidade máxima de meios de pagamento esgotada."},
        {{17, 14}, "Unidade de medida não programada."},
        {{17, 15}, "Unidade de medida já programada."},
        {{17, 16}, "Quantidade máxima de unidades de medida esgotada."},
        {{17, 17}, "Relatório Gerencial não programado."},
        {{17, 18}, "Relatório Gerencial já programado."},
        {{17, 19}, "Quantidade máxima de Relatórios Gerenciais esgotada."},
        {{17, 20}, "Descrição do registrador já utilizada."},
        {{17, 21}, "Registrador não permitido para o documento corrente."},
        // Item, discount and surcharge values.
        {{18, 0}, "Valor do item igual a zeros."},
        {{18, 1}, "Quantidade do item igual a zeros."},
        {{18, 2}, "Desconto maior ou igual a venda líquida."},
        {{18, 3}, "Desconto igual a zeros."},
        {{18, 5}, "Preço unitário igual a zeros."},
        {{18, 6}, "Quantidade do item excede o máximo permitido."},
        {{18, 7}, "Preço unitário excede o máximo permitido."},
        {{18, 8}, "Valor total do item excede o máximo permitido."},
        {{18, 9}, "Subtotal do documento excede o máximo permitido."},
        {{18, 10}, "Item a cancelar inexistente."},
        {{18, 11}, "Item já cancelado."},
        {{18, 12}, "Desconto no item não permitido."},
        {{18, 13}, "Desconto no subtotal não permitido."},
        {{18, 17}, "Acréscimo no item não permitido."},
        {{18, 18}, "Acréscimo no subtotal não permitido."},
        {{18, 19}, "Acréscimo maior ou igual a venda líquida."},
        {{18, 20}, "Acréscimo igual a zeros."},
        {{18, 21}, "Valor do pagamento igual a zeros."},
        {{18, 22}, "Valor do pagamento excede o máximo permitido."},
        {{18, 23}, "Troco não permitido para o meio de pagamento."},
        {{18, 24}, "Valor do Comprovante Não Fiscal igual a zeros."},
        {{18, 25}, "Valor do Comprovante Não Fiscal excede o máximo permitido."},
        {{18, 26}, "Valor do cheque excede o máximo permitido."},
        {{18, 27}, "O valor total do registro deve ser igual ao produto da quantidade pelo preço unitário."},
        // NVRAM.
        {{19, 1}, "Erro na memória de trabalho (NVRAM) do ECF."},
        // Manual readings.
        {{20, 4}, "Leitura manual bloqueada com Cupom Fiscal aberto."},
        {{20, 7}, "Leitura manual bloqueada com Comprovante Não Fiscal aberto."},
        {{20, 9}, "Leitura manual bloqueada com Comprovante de Crédito ou Débito aberto."},
        {{20, 13}, "Leitura manual bloqueada com estorno de Comprovante de Crédito ou Débito aberto."},
        {{20, 14}, "Leitura manual bloqueada com Relatório Gerencial aberto."},
        {{20, 255}, "Leitura manual bloqueada pelo aplicativo."},
        // Fiscal memory, paper, cheques and authentication, mechanism, detail-tape memory.
        {{21, 18}, "Memória Fiscal não encontrada."},
        {{21, 19}, "Memória Fiscal desconectada."},
        {{21, 20}, "Memória Fiscal esgotada."},
        {{21, 21}, "Memória Fiscal com área livre reduzida."},
        {{21, 27}, "Erro de gravação na Memória Fiscal."},
        {{21, 28}, "Erro de leitura na Memória Fiscal."},
        {{21, 29}, "Memória Fiscal substituída sem intervenção técnica."},
        {{21, 30}, "Memória Fiscal de outro ECF."},
        {{21, 31}, "Memória Fiscal não inicializada."},
        {{21, 34}, "Cheque não posicionado."},
        {{21, 35}, "Cheque posicionado incorretamente."},
        {{21, 36}, "Cheque removido durante a impressão."},
        {{21, 37}, "Impressão de cheque não disponível."},
        {{21, 39}, "Documento para autenticação não posicionado."},
        {{21, 40}, "Documento para autenticação removido durante a impressão."},
        {{21, 41}, "Quantidade máxima de autenticações esgotada."},
        {{21, 42}, "Autenticação não permitida após o documento seguinte."},
        {{21, 43}, "Autenticação não disponível."},
        {{21, 44}, "Tempo para posicionar o documento esgotado."},
        {{21, 47}, "Leitor de CMC-7 não disponível."},
        {{21, 64}, "Fim de bobina."},
        {{21, 65}, "Bobina acabando."},
        {{21, 80}, "Mecanismo impressor desconectado."},
        {{21, 81}, "Mecanismo impressor em falha."},
        {{21, 82}, "Mecanismo impressor superaquecido."},
        {{21, 95}, "Guilhotina travada."},
        {{21, 96}, "Guilhotina em falha."},
        {{21, 97}, "Gaveta não conectada."},
        {{21, 98}, "Falha no acionamento da gaveta."},
        {{21, 111}, "Erro na leitura do código CMC-7."},
        {{21, 131}, "Tampa aberta."},
        {{21, 132}, "Alavanca de pressão da cabeça levantada."},
        {{21, 133}, "Papel atolado."},
        {{21, 136}, "Cabeça de impressão em falha."},
        {{21, 137}, "Tensão de alimentação fora da faixa."},
        {{21, 138}, "Temperatura da cabeça de impressão fora da faixa."},
        {{21, 144}, "Memória de Fita Detalhe não encontrada."},
        {{21, 145}, "Memória de Fita Detalhe desconectada."},
        {{21, 146}, "Memória de Fita Detalhe de outro ECF."},
        {{21, 161}, "Memória de Fita Detalhe esgotada."},
        {{21, 162}, "Memória de Fita Detalhe com área livre reduzida."},
        {{21, 163}, "Erro de gravação na Memória de Fita Detalhe."},
        {{21, 164}, "Erro de leitura na Memória de Fita Detalhe."},
        // Register overflow.
        {{22, 0}, "Estouro do Grande Total."},
        {{22, 1}, "Estouro do totalizador parcial."},
        {{22, 3}, "Estouro do totalizador de descontos."},
        {{22, 4}, "Estouro do totalizador de acréscimos."},
        {{22, 5}, "Estouro do totalizador de cancelamentos."},
        {{22, 6}, "Estouro do totalizador não fiscal."},
        {{22, 7}, "Estouro do totalizador do meio de pagamento."},
        {{22, 8}, "Estouro do contador de documentos."},
        {{22, 9}, "Estouro do contador de Reduções Z."},
        // Fatal and link errors seen by the printer.
        {{23, 0}, "Caractere de controle inválido recebido no ECF."},
        {{23, 1}, "Checksum inválido no pacote recebido no ECF."},
        {{23, 2}, "ECF encontra-se em erro fatal."},
        {{23, 17}, "Estouro do buffer de recepção do ECF."},
        {{23, 33}, "Tempo esgotado na recepção do pacote pelo ECF."},
        // Hardware.
        {{24, 1}, "Falha de hardware na Memória Fiscal."},
        {{24, 3}, "Falha de hardware na memória de trabalho."},
        {{24, 8}, "Falha de hardware no relógio interno."},
        {{24, 9}, "Bateria do relógio interno descarregada."},
        {{24, 17}, "Falha de hardware na porta serial do aplicativo."},
        {{24, 18}, "Falha de hardware na porta serial auxiliar."},
        {{24, 64}, "Chave de intervenção técnica aberta."},
        {{24, 65}, "Chave de intervenção técnica fechada."},
        {{24, 66}, "Lacre de intervenção técnica violado."},
        {{24, 67}, "Jumper de configuração em posição inválida."},
        {{24, 70}, "Falha de hardware no sensor de papel."},
        {{24, 86}, "Falha de hardware na Memória de Fita Detalhe."},
        {{24, 87}, "Memória de Fita Detalhe não formatada."},
        {{24, 88}, "Memória de Fita Detalhe corrompida."},
        {{24, 160}, "Falha de hardware no mecanismo impressor."},
        {{24, 181}, "Falha de hardware não identificada."},
        // Templates and detail-tape memory retrieval.
        {{25, 145}, "Modelo de documento não programado."},
        {{25, 146}, "Modelo de documento inválido."},
        {{25, 149}, "Recuperação da Memória de Fita Detalhe em andamento."},
        {{25, 150}, "Recuperação da Memória de Fita Detalhe não iniciada."},
        {{25, 151}, "Fim dos dados da Memória de Fita Detalhe."},
        {{25, 152}, "Bloco da Memória de Fita Detalhe inexistente."},
        {{25, 153}, "Bloco da Memória de Fita Detalhe corrompido."},
        {{25, 154}, "Recuperação da Memória de Fita Detalhe interrompida."},
        {{25, 155}, "Intervalo inválido para a recuperação da Memória de Fita Detalhe."},
        {{25, 156}, "Recuperação da Memória de Fita Detalhe não disponível."},
        // Fiscal-memory record checks.
        {{26, 1}, "Registro de fabricação da Memória Fiscal inválido."},
        {{26, 2}, "Registro de inicialização da Memória Fiscal inválido."},
        {{26, 16}, "Registro de Redução Z da Memória Fiscal inválido."},
        {{26, 17}, "Registro de intervenção técnica da Memória Fiscal inválido."},
        {{26, 18}, "Registro de usuário da Memória Fiscal inválido."},
        {{26, 19}, "Registro de versão da Memória Fiscal inválido."},
        {{26, 20}, "Registro de símbolo da moeda da Memória Fiscal inválido."},
        {{26, 21}, "Registro de alíquota da Memória Fiscal inválido."},
        {{26, 22}, "Registro de horário de verão da Memória Fiscal inválido."},
        {{26, 23}, "Registro de acerto do relógio da Memória Fiscal inválido."},
        {{26, 24}, "Registro de Grande Total da Memória Fiscal inválido."},
        {{26, 25}, "Registro de contador da Memória Fiscal inválido."},
        {{26, 26}, "Registro de data da Memória Fiscal inválido."},
        {{26, 27}, "Registro de número de série da Memória Fiscal inválido."},
        {{26, 28}, "Registro de CNPJ da Memória Fiscal inválido."},
        {{26, 29}, "Registro de Inscrição Estadual da Memória Fiscal inválido."},
        {{26, 31}, "Sequência de registros da Memória Fiscal inválida."},
        {{26, 32}, "Checksum de registro da Memória Fiscal inválido."},
        {{26, 33}, "Registro da Memória Fiscal fora da área prevista."},
        {{26, 34}, "Registro da Memória Fiscal não gravado."},
        {{26, 35}, "Registro da Memória Fiscal duplicado."},
        // DIP switches.
        {{27, 1}, "Chaves de configuração (DIP switches) em posição inválida."},
        // Printing mechanism.
        {{29, 1}, "Mecanismo impressor ocupado."},
        {{29, 2}, "Mecanismo impressor sem papel."},
        {{29, 3}, "Mecanismo impressor com tampa aberta."},
        {{29, 4}, "Mecanismo impressor em erro."},
        {{29, 5}, "Mecanismo impressor não responde."},
        // Cheque layout.
        {{31, 1}, "Banco não programado no formato de cheque."},
        {{31, 2}, "Formato de cheque inválido."},
        {{31, 3}, "Posição do valor numérico inválida no formato de cheque."},
        {{31, 4}, "Posição da primeira linha do extenso inválida no formato de cheque."},
        {{31, 5}, "Posição da segunda linha do extenso inválida no formato de cheque."},
        {{31, 6}, "Posição do favorecido inválida no formato de cheque."},
        {{31, 7}, "Posição da cidade inválida no formato de cheque."},
        {{31, 8}, "Posição do dia inválida no formato de cheque."},
        {{31, 9}, "Posição do mês inválida no formato de cheque."},
        {{31, 10}, "Posição do ano inválida no formato de cheque."},
        {{31, 11}, "Posição da mensagem inválida no formato de cheque."},
        {{31, 12}, "Valor do cheque não informado."},
        {{31, 13}, "Favorecido do cheque excede o tamanho permitido."},
        {{31, 14}, "Cidade do cheque excede o tamanho permitido."},
        {{31, 15}, "Data do cheque inválida."},
        {{31, 16}, "Mensagem do cheque excede o tamanho permitido."},
        {{31, 17}, "Extenso do valor do cheque excede as linhas disponíveis."},
        {{31, 18}, "Quantidade máxima de formatos de cheque esgotada."},
        // Serial port speed.
        {{32, 1}, "Velocidade da porta serial inválida."},
    };
    return t;
}

// Two CR LF and the hint shown with every link failure offered for retry.
const QString& Dica()
{
    // The line breaks come first so that callers can append the hint straight to a message that
    // has no ending of its own.
    static const QString d = QStringLiteral(
        "\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
        "experimente desligar a impressora durante 5 seg,\r\n"
        "liga-la novamente, e repetir a operação...");
    return d;
}

// The check byte of the protocol: the sum of the bytes from de up to but not including ate, modulo
// 256. Bytes 200 and 100 add up to 300 and give 44. An empty range gives 0.
quint8 Soma(const QByteArray& b, qsizetype de, qsizetype ate)
{
    unsigned s = 0;
    for (qsizetype i = de; i < ate; ++i)
        s += quint8(b.at(i));
    return quint8(s & 0xFF);
}

// The byte at i, 0 past the end.
quint8 ByteEm(const QByteArray& b, qsizetype i)
{
    // Lets the reply code read header bytes of a truncated answer without indexing outside it.
    // Only the upper end is tested, so i must not be negative.
    return i < b.size() ? quint8(b.at(i)) : 0;
}

// A data reply with the digits of its data (after the length, before the check byte) as "*".
QByteArray SemDigitos(QByteArray r)
{
    // Data starts at index 5, after SOH, sequence, command and two length bytes, and the last byte
    // is left alone as the check byte. Replies of six bytes or fewer come back unchanged. The
    // masked copy no longer matches its checksum, so it is fit for showing but not for parsing.
    // The cast to quint8 matters because isdigit is undefined for negative values.
    for (qsizetype i = 5; i + 1 < r.size(); ++i)
        if (std::isdigit(quint8(r.at(i))))
            r[i] = '*';
    return r;
}

// Pads an error number to three digits, so 12 becomes "012". NadaAberto searches messages for this
// exact form, so the width cannot change here alone.
QString Tres(int n)
{
    return QString::number(n).rightJustified(3, QLatin1Char('0'));
}

}  // namespace

QByteArray Numero(const plat::Decimal& v)
{
    QByteArray t = v.paraTexto().toLatin1();
    // Zeros are cut only behind a decimal point; without this test 100 would shrink to 1.
    if (t.contains('.')) {
        while (t.endsWith('0'))
            t.chop(1);
        // When the whole fraction was zeros the bare point is left over and has to go too.
        if (t.endsWith('.'))
            t.chop(1);
    }
    // A tiny or zero negative such as -0.00 has been cut down to "-0" by now, and the sign is
    // dropped.
    if (t == "-0")
        t = "0";
    // The comma goes in last because the steps above look for the point.
    t.replace('.', ',');
    return t;
}

// Reads a reply field whose digits count hundredths: "000000000000012345" gives 123.45. A field
// that is not a number, an empty one included, gives a default Decimal instead of an error, so the
// caller cannot tell the two apart.
plat::Decimal Centavos(const QByteArray& campo)
{
    bool ok = false;
    // Surrounding blanks are removed first, and ok records whether the rest was a number.
    const plat::Decimal v = plat::Decimal::deTexto(QString::fromLatin1(campo.trimmed()), &ok);
    return ok ? v.dividido(plat::Decimal(100), 2) : plat::Decimal();
}

}  // namespace ncr

// --- the command object ------------------------------------------------------------------------------

void TVOZaECFNCRComando::SetComando(const QByteArray& AValue)
{
    // The number runs from 1 to 255 and then returns to 1, skipping 0: 254, 255, 1. A cleared
    // reply object holds sequence 0, so it can never pass for the answer to a command numbered
    // here.
    fsSeq = fsSeq < 255 ? quint8(fsSeq + 1) : quint8(1);
    // Parameters and time-out belong to one command only. AddParam and SetTimeOut must therefore
    // be called after SetComando, or their values are lost here.
    fsParams.clear();
    fsTimeOut = 0;
    // Kept as decimal text, such as "63"; PacoteEnvio turns it into the single command byte.
    fsComando = AValue;
}

// Appends one parameter after replacing the bytes that would upset the packet. Each replacement is
// one byte for one byte, so the parameter keeps its length and any column alignment.
void TVOZaECFNCRComando::AddParam(const QByteArray& AString)
{
    QByteArray p = AString;
    for (char& c : p) {
        // The backslash ends a parameter in the packet, so a text such as "A\B" would arrive as
        // two parameters if it were left in.
        if (c == '\\')
            c = '/';
        else if (quint8(c) < 32)
            c = ' ';
    }
    fsParams << p;
}

// Builds the frame: SOH, sequence, command, length, parameters, check byte. Command 63 with
// sequence 1 and no parameters gives the bytes 1, 1, 63, 0 and 64. It changes nothing in the
// object, and a packet sent again under the same sequence number is byte for byte the same.
QByteArray TVOZaECFNCRComando::PacoteEnvio() const
{
    QByteArray bloco;
    // The backslash follows each parameter, the last one and empty ones included, so the
    // parameters "12" and "" take four bytes.
    for (const QByteArray& p : fsParams)
        bloco += p + '\\';
    // The length travels in one byte, so 255 is the most it can state; a larger block would be
    // sent with a wrong length. The terminators count towards the limit.
    if (bloco.size() > 255)
        throw EVOZaECFCMDInvalido(QStringLiteral("Parâmetros do comando excedem 255 bytes"));
    QByteArray r;
    r += ncr::SOH;
    r += char(fsSeq);
    // Only the low byte is sent, so command numbers have to stay within 0 to 255. A text that is
    // not a number would go out as command 0.
    r += char(fsComando.toInt() & 0xFF);
    r += char(bloco.size());
    r += bloco;
    // The sum starts at index 1 to leave SOH out, and it is taken before the check byte is
    // appended, so it covers sequence, command, length and parameters.
    r += char(ncr::Soma(r, 1, r.size()));
    return r;
}

// --- the reply object --------------------------------------------------------------------------------

void TVOZaECFNCRResposta::SetResposta(const QByteArray& AValue)
{
    // Everything is reset before the new bytes are looked at, so a reply that is then rejected
    // cannot leave fields of an earlier one behind.
    fsParams.clear();
    fsSeq = 0;
    fsCmd = 0;
    fsRetorno.clear();
    fsChkSum.clear();
    fsResposta.clear();
    // An empty value just clears the object; EnviaComando_ECF relies on this before it sends.
    if (AValue.isEmpty())
        return;
    // The raw reply is stored ahead of the checks, so it stays available even when one of them
    // throws.
    fsResposta = AValue;
    const char primeiro = AValue.at(0);
    if (primeiro != ncr::SOH && primeiro != ncr::CAN)
        throw EVOZaECFErro(QStringLiteral("Resposta inválida. Não inicia com SOH (01) ou CAN (24) "));
    // An error reply has only its group and code taken, with no checksum test and no fields. The
    // sequence stays 0, so it must not be compared with the one sent.
    if (primeiro == ncr::CAN) {
        // A reply cut short gives fewer than two bytes here, which DescRetorno answers with an
        // empty text.
        fsRetorno = AValue.mid(3, 2);
        return;
    }
    fsChkSum = AValue.right(1);
    // The summed part leaves out SOH in front and the check byte behind, matching what PacoteEnvio
    // sums for a command.
    const QByteArray meio = AValue.mid(1, AValue.size() - 2);
    // The size test covers a lone SOH, where the first and the last byte are the same one and
    // there is nothing to sum.
    if (AValue.size() < 2 || ncr::Soma(meio, 0, meio.size()) != quint8(fsChkSum.at(0))) {
        // The bytes made readable: a raw reply would cut the message at its first NUL. A CMC-7 line
        // goes to the log with the message, so its digits stay out of it.
        const QByteArray visto = ncr::ByteEm(AValue, 2) == 216 ? ncr::SemDigitos(AValue) : AValue;
        // Both readable forms are made from the same copy, so a masked reply is masked in each
        // half of the message.
        const QByteArray vistoMeio = visto.mid(1, visto.size() - 2);
        throw EVOZaECFErro(QString::fromLatin1(TVOZaDevice::TraduzirBytes(vistoMeio) + " | " +
                                               TVOZaDevice::TraduzirBytes(visto)) +
                           QStringLiteral("Resposta inválida. CheckSum da Resposta não está correto."));
    }
    fsSeq = ncr::ByteEm(AValue, 1);
    fsCmd = ncr::ByteEm(AValue, 2);
    // The low byte of the length comes first: bytes 44 and 1 mean 256 + 44 = 300.
    // VerificaFimLeitura reads the length in the same way, and the two must agree.
    const int tamanho = 256 * ncr::ByteEm(AValue, 4) + ncr::ByteEm(AValue, 3);
    QByteArray dados = AValue.mid(5, tamanho);
    // The command byte of the reply itself picks the widths, not the command last sent.
    const auto larguras = ncr::LargurasCampos().find(fsCmd);
    if (larguras == ncr::LargurasCampos().end()) {
        // The CMC-7 reading has no field table: its whole data is the line read.
        if (fsCmd == 216)
            fsParams << dados;
        // An unlisted command is no error; its data can still be found in the raw reply.
        return;
    }
    // Each width takes its bytes off the front of what is left. For command 76, with widths 6 and
    // 18, the first field is bytes 0 to 5 and the second bytes 6 to 23. Data that runs out gives
    // short or empty fields, so the number of fields always matches the table. Bytes beyond the
    // last width are ignored.
    for (const int w : larguras->second) {
        fsParams << dados.left(w);
        dados.remove(0, w);
    }
}

// Turns the two bytes of an error reply into a text for the user. The result is empty when there
// was no error reply or when its pair is unknown.
QString TVOZaECFNCRResposta::DescRetorno() const
{
    if (fsRetorno.size() < 2)
        return {};
    // Group and code use the full byte range. Without the cast a code such as 253 could come out
    // negative where char is signed, and its text would not be found.
    const int grupo = quint8(fsRetorno.at(0));
    const int codigo = quint8(fsRetorno.at(1));
    // For these groups the group alone picks the text, one entry per group: bytes 4 and 2 give
    // index 3, "Falta parâmetro.". The range test also keeps the index inside the six entries.
    if (grupo >= 1 && grupo <= 6)
        return QString::fromUtf8(ncr::TextosParametro[grupo - 1]);
    const auto it = ncr::TextosErro().find({grupo, codigo});
    return it == ncr::TextosErro().end() ? QString() : QString::fromUtf8(it->second);
}

// --- the driver --------------------------------------------------------------------------------------

TVOZaECFNCR::TVOZaECFNCR(QObject* AOwner)
    : TVOZaECFClass(AOwner),
      fsNCRComando(std::make_unique<TVOZaECFNCRComando>()),
      fsNCRResposta(std::make_unique<TVOZaECFNCRResposta>())
{
    // The line runs at 115200 baud with 8 data bits, no parity, one stop bit and no handshake. The
    // base constructor has already run at this point, so fpDevice can be used.
    fpDevice->SetBaud(115200);
    fpDevice->SetParity(pNone);
    fpDevice->SetStop(s1);
    fpDevice->SetData(8);
    fpDevice->SetHandShake(hsNenhum);
    // Quantities are kept to three decimals and prices to two.
    fpDecimaisQtd = 3;
    fpDecimaisPreco = 2;
    fpModeloStr = QStringLiteral("NCR 7167/7197");
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
}

// The command and reply objects are held by smart pointers, so nothing needs releasing by hand.
TVOZaECFNCR::~TVOZaECFNCR() = default;

// Sends one numbered command and returns once the printer has answered; a refusal or a link
// failure arrives as an exception. The sequence number moves on once per call, while retries
// inside the exchange repeat the same number. TimeOutMinimo can only lengthen the wait, never
// shorten it.
void TVOZaECFNCR::Comando(int Numero, const QList<QByteArray>& Parametros, int TimeOutMinimo)
{
    // This has to come first, because it empties the parameters and the time-out that the next
    // steps fill.
    fsNCRComando->SetComando(QByteArray::number(Numero));
    for (const QByteArray& p : Parametros)
        fsNCRComando->AddParam(p);
    fsNCRComando->SetTimeOut(TimeOutMinimo);
    fpComandoLOG = "NCR " + QByteArray::number(Numero);
    // The argument is empty because EnviaComando_ECF ignores its own and builds the packet from
    // the command object.
    EnviaComando(QByteArray());
}

// Tells whether a failure was just the printer saying it is at rest, with no document open, so
// that a caller can treat it apart from real errors.
bool TVOZaECFNCR::NadaAberto(const std::exception& e)
{
    // The match is on the text "Erro: 012/015 - " that EnviaComando_ECF composes from group 12 and
    // code 15. Changing the padding or the slash there would make this test fail silently.
    return QByteArray(e.what()).contains("012/015");
}

// --- the exchange ------------------------------------------------------------------------------------

QByteArray TVOZaECFNCR::EnviaComando_ECF(const QByteArray&)
{
    // Refused here, before anything reaches the line.
    const QByteArray pacote = fsNCRComando->PacoteEnvio();
    // Cleared only after the packet was built, so a command refused for its size leaves the
    // previous exchange untouched.
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    fsNCRResposta->SetResposta(QByteArray());
    // Collects the failure of the reply phase; still empty at the end means the command succeeded.
    QString erro;

    const int anterior = TimeOut();
    // The longer of the two limits applies: with 3 configured and 40 asked for by the command, the
    // exchange runs with 40.
    SetTimeOut(qMax(anterior, fsNCRComando->TimeOut()));
    // Restores the time-out on each way out, exceptions included; otherwise one slow command would
    // lengthen the limit for those after it.
    const auto volta = qScopeGuard([this, anterior] { SetTimeOut(anterior); });
    // A cheque's CMC-7 line is the customer's account: the log keeps its shape, not its digits.
    const auto mascara = qScopeGuard([this] {
        // This runs on leaving the method, when the reply object has already taken the full line.
        // The caller still reads the digits there, and only the raw reply text is masked.
        if (fsNCRComando->Comando() == "216" && fpRespostaComando.startsWith(ncr::SOH))
            fpRespostaComando = ncr::SemDigitos(fpRespostaComando);
    });

    SetDTR(false);
    SetRTS(false);
    SetDeadlockTimeout(2000);

    const QString modelo = ModeloStr();
    // A printer busy for ever would hold the exchange for ever: DC1 after DC1 counts as silence once
    // the time-out has passed since the phase began (or since the user chose to try again).
    QDateTime inicioOcupado = plat::Agora();
    // First phase: the packet is sent again until the printer answers ACK or the user gives up.
    for (;;) {
        // A byte left over from an earlier attempt would otherwise be taken for the answer to this
        // one.
        SerialPurge();
        // A transmission that reports false starts the attempt over, purge included. It lies
        // outside the try block, so an exception thrown by it ends the exchange without the retry
        // question.
        if (!TransmitirComando(pacote))
            continue;
        quint8 b = 0;
        // Silence for two seconds is turned into 0, so it falls into the no-answer case below.
        if (!SerialRecvByte(2000, b))
            b = 0;
        try {
            if (b == quint8(ncr::ACK))
                break;
            // With a time-out of 40, busy answers up to 40 seconds after the phase began lead to
            // another try one second later. The first one after that is treated as no answer.
            if (b == quint8(ncr::DC1) && plat::Agora() <= inicioOcupado.addSecs(TimeOut())) {
                plat::Esperar(1000);
                continue;
            }
            if (b == 0 || b == quint8(ncr::DC1))
                throw EVOZaECFSemResposta(QStringLiteral("Impressora %1 não responde (ACK = 0)").arg(modelo));
            if (b == quint8(ncr::NAK))
                throw EVOZaECFSemResposta(QStringLiteral("Impressora %1 não reconheceu o Comando\r\n (NAK)").arg(modelo));
            throw EVOZaECFSemResposta(
                QStringLiteral("Erro. Resposta da Impressora %1 inválida\r\n (ACK = %2)").arg(modelo).arg(int(b)));
        } catch (const EVOZaECFSemResposta& e) {
            SerialPurge();
            // When the user declines, the original exception goes on to the caller, with its own
            // message and without the hint.
            if (!PerguntaRetentar(e.mensagem() + ncr::Dica(), QStringLiteral("LerACK")))
                throw;
            // Saying yes grants a full new busy period; without this the next DC1 would fail at
            // once.
            inicioOcupado = plat::Agora();
        }
    }

    // Recorded only once the printer has accepted the packet, so it stays empty when the first
    // phase fails.
    fpComandoEnviado = pacote;
    plat::Esperar(100);

    // The reply phase gets its own busy period, however long the acknowledgement took.
    inicioOcupado = plat::Agora();
    // Second phase: ask for the reply until something other than busy comes back.
    for (;;) {
        // Only ENQ is repeated here, never the packet, so waiting for a slow command does not make
        // the printer carry it out twice.
        if (!TransmitirComando(QByteArray(1, ncr::ENQ)))
            continue;
        LerResposta();
        // An empty answer is mapped to 0 and reported further down as a printer that does not
        // respond.
        const quint8 b = fpRespostaComando.isEmpty() ? 0 : quint8(fpRespostaComando.at(0));
        if (b == quint8(ncr::DC1)) {
            if (plat::Agora() <= inicioOcupado.addSecs(TimeOut())) {
                plat::Esperar(1000);
                continue;
            }
            // Busy past the time-out: the printer is as good as silent.
            if (fsRetentar && PerguntaRetentar(QStringLiteral("A impressora %1 não está repondendo.").arg(modelo),
                                               QStringLiteral("LerResposta"))) {
                inicioOcupado = plat::Agora();
                continue;
            }
            // Thrown outside the try block, so it reaches the caller as a time-out and without the
            // "Erro retornado" prefix.
            throw EVOZaECFTimeOut(QStringLiteral("Impressora %1 não está respondendo").arg(modelo));
        }
        // From here on a failure is not offered for retry: it becomes text in erro and the loop is
        // left. The command was already accepted, and sending it again could print or register
        // something twice.
        try {
            if (b == 0)
                throw EVOZaECFSemResposta(QStringLiteral("Impressora %1 não responde (SOH = 0)").arg(modelo));
            if (b == quint8(ncr::NAK))
                throw EVOZaECFSemResposta(QStringLiteral("Impressora %1 não reconheceu o Comando\r\n (NAK)").arg(modelo));
            // A refusal by the printer produces a text such as "Erro: 012/015 - " followed by its
            // description. The numbers are shown even when the description is empty, so an
            // unlisted code can still be identified.
            if (b == quint8(ncr::CAN)) {
                fsNCRResposta->SetResposta(fpRespostaComando);
                const QByteArray r = fsNCRResposta->Retorno();
                erro = QStringLiteral("Erro: %1/%2 - ")
                           .arg(ncr::Tres(ncr::ByteEm(r, 0)), ncr::Tres(ncr::ByteEm(r, 1))) +
                       fsNCRResposta->DescRetorno();
            } else if (b != quint8(ncr::SOH)) {
                throw EVOZaECFSemResposta(
                    QStringLiteral("Erro. Resposta da Impressora %1 inválida\r\n (SOH = %2)").arg(modelo).arg(int(b)));
            } else {
                // SetResposta throws on a bad checksum, and the catch below turns that into the
                // error text as well.
                fsNCRResposta->SetResposta(fpRespostaComando);
                // A well-formed reply with another number answers some other command, so its
                // fields must not be taken as the result of this one.
                if (fsNCRResposta->Seq() != fsNCRComando->Seq())
                    throw EVOZaECFErro(QStringLiteral("Sequencia de Resposta diferente da enviada"));
            }
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        // Reached with or without an error, since only the busy cases and a failed transmission go
        // round the loop again.
        break;
    }

    // Printer refusals and faulty replies leave as one exception type; callers tell them apart by
    // the message, as NadaAberto does.
    if (!erro.isEmpty())
        throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: %1\n\n").arg(modelo) + erro);
    // The pause before the next command is made only after a success.
    plat::Esperar(fsIntervaloAposComando);
    // The result is always empty, because callers take the data from fsNCRResposta.
    return {};
}

// Decides from the bytes received so far whether the answer is complete. It only looks at them, so
// it can be asked again as more arrive.
bool TVOZaECFNCR::VerificaFimLeitura(QByteArray& Retorno, QDateTime&)
{
    if (Retorno.isEmpty())
        return false;
    const char primeiro = Retorno.at(0);
    // A control byte alone is the whole answer: busy, or the request not recognised.
    if (primeiro == ncr::DC1 || primeiro == ncr::NAK)
        return true;
    // Five bytes are the least needed: the length of a data reply and the group and code of an
    // error reply both sit at positions 3 and 4.
    if (Retorno.size() < 5)
        return false;
    // An error reply has no length field, so it counts as complete with these five bytes. The same
    // holds for an answer with an unexpected first byte, which is left for the caller to reject.
    if (primeiro != ncr::SOH)
        return true;
    const int tamanho = 256 * quint8(Retorno.at(4)) + quint8(Retorno.at(3));
    // Five header bytes, the data and one check byte: a length of 2 makes the reply complete at 8
    // bytes. Testing for at least that many means extra bytes do not keep the reading waiting.
    return Retorno.size() >= 6 + tamanho;
}

// --- synchronisation and activation ------------------------------------------------------------------

void TVOZaECFNCR::Sincronizar()
{
    SetDeadlockTimeout(2000);
    const QString naoResponde = QStringLiteral("Impressora %1 não responde ").arg(ModeloStr());
    // Limits how long busy answers are tolerated, as in the command exchange.
    QDateTime inicioOcupado = plat::Agora();
    for (;;) {
        try {
            // Clears old input so that a stale byte is not read as the answer to SYN.
            SerialPurge();
            GravaLog("                TX -> " + QByteArray(1, ncr::SYN), true);
            SerialSendByte(quint8(ncr::SYN));
            quint8 b = 0;
            if (!SerialRecvByte(200, b))
                throw EVOZaECFTimeOut(naoResponde);
            if (b == quint8(ncr::SYN)) {
                quint8 seq = 0;
                // The printer's number becomes the current one and SetComando adds one for the
                // next command: after an answer of 7 the next packet carries 8. If the second byte
                // does not come, the number already held stays in use.
                if (SerialRecvByte(200, seq))
                    fsNCRComando->SetSeq(seq);
                GravaLog("    RX <- SYN " + QByteArray::number(fsNCRComando->Seq()));
                return;
            }
            // Only DC1 within the time-out is worth waiting for; any other byte, or a printer busy
            // for too long, counts as a failure.
            if (b != quint8(ncr::DC1) || plat::Agora() > inicioOcupado.addSecs(TimeOut()))
                throw EVOZaECFSemResposta(naoResponde);
            plat::Esperar(1000);
        } catch (const EVOZaECFSemResposta& e) {
            SerialPurge();
            // Declining passes the failure on, and during activation that makes Ativar give up.
            if (!PerguntaRetentar(e.mensagem() + ncr::Dica(), QStringLiteral("Sincronismo")))
                throw;
            inicioOcupado = plat::Agora();
        }
    }
}

// Opens the link and learns the printer's state and abilities. It either ends with the driver
// active or deactivates it again and throws.
void TVOZaECFNCR::Ativar()
{
    // A second call does nothing, so it neither synchronises again nor drops the values kept since
    // the first.
    if (fpAtivo)
        return;
    // The port is checked before the base class is activated, so this refusal leaves nothing to
    // undo and keeps its specific message.
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EVOZaECFErro(
            QStringLiteral("A impressora: %1 requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)").arg(ModeloStr()));
    TVOZaECFClass::Ativar();
    // Values kept from an earlier activation are dropped, since another printer may be on the port
    // now.
    fsNumLoja.clear();
    fsCNPJ.clear();
    fsIE.clear();
    fsHorarioVerao.clear();
    // Cheque printing and CMC-7 reading count as absent until the printer itself reports them
    // below.
    fsImprimeCheque = false;
    fsLeituraCMC7 = false;
    try {
        // Must precede the first command, so that its sequence number follows on from the one the
        // printer holds.
        Sincronizar();
        Comando(63);
        // Any state other than "0" stops the activation, an empty field included. The exception is
        // caught below, so its text reaches the log while the caller gets the general message.
        if (fsNCRResposta->Campo(0) != "0")
            throw EVOZaECFErro(QStringLiteral("Impressora %1 em intervenção técnica").arg(ModeloStr()));
        Comando(187);
        bool ok = false;
        const int colunas = fsNCRResposta->Campo(11).trimmed().toInt(&ok);
        // A width that cannot be read as a number falls back to 48 columns; a field of "42" gives
        // 42.
        fpColunas = ok ? colunas : 48;
        fsImprimeCheque = fsNCRResposta->Campo(2) == "1";
        fsLeituraCMC7 = fsNCRResposta->Campo(5) == "1";
    } catch (const std::exception& e) {
        // The real cause is written only here, because the exception thrown below names just the
        // printer model.
        GravaLog("   Ativar: " + QByteArray(e.what()));
        // Undoes the base activation, so that fpAtivo does not make a later attempt return early
        // with a printer that was never set up.
        Desativar();
        throw EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora %1").arg(ModeloStr()));
    }
}
