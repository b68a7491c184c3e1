#pragma once
// The CliSiTef manager's library: ten C entry points with 8-bit zero-terminated texts (Windows-1252),
// looked up by name in "CliSiTef32I.dll" (the vendor's file name is kept, so its Linux library under
// that name, or a link to it, serves). Sixteen-bit integers where the library takes them.
#include <cstdint>

namespace clisitef {

using Configura = int (*)(const char* EnderecoIP, const char* CodigoLoja, const char* NumeroTerminal,
                          int Reservado, const char* ParametrosAdicionais);
using Inicia = int (*)(int Funcao, const char* Valor, const char* Documento, const char* Data, const char* Hora,
                       const char* Operador, const char* Restricoes);
using Continua = int (*)(int16_t* ProximoComando, int* TipoCampo, int16_t* TamanhoMinimo, int16_t* TamanhoMaximo,
                         char* Buffer, int TamanhoBuffer, int Continuacao);
using Finaliza = int (*)(int16_t Confirma, const char* Documento, const char* Data, const char* Hora,
                         const char* ParametrosAdicionais);
using MensagemPinPad = int (*)(const char* Mensagem);
using QuantidadePendentes = int (*)(const char* Data, const char* Documento);
using ValidaCodigoBarras = int (*)(const char* Dados, int16_t* Tipo);
using EnviaRecebeDireto = int (*)(int16_t RedeDestino, int16_t FuncaoSiTef, int16_t OffsetCartao,
                                  const char* DadosTx, int TamanhoTx, char* DadosRx, int TamanhoRx,
                                  int16_t* CodigoResposta, int16_t TempoEsperaRx, const char* Documento,
                                  const char* Data, const char* Hora, const char* Operador, int Confirmar);
using PresencaPinPad = int (*)();
using DadoPinPad = int (*)(const char* ChaveAcesso, const char* Identificador, const char* Entrada, char* Saida,
                           int TamanhoSaida);

// The library's file name and its entry points, in the order they are bound.
inline constexpr const char* kArquivo = "CliSiTef32I.dll";
inline constexpr const char* kNomes[10] = {
    "ConfiguraIntSiTefInterativoEx",   "IniciaFuncaoSiTefInterativo",    "ContinuaFuncaoSiTefInterativo",
    "FinalizaFuncaoSiTefInterativo",   "EscreveMensagemPermanentePinPad", "ObtemQuantidadeTransacoesPendentes",
    "ValidaCampoCodigoEmBarras",       "EnviaRecebeSiTefDireto",         "VerificaPresencaPinPad",
    "ObtemDadoPinPadDiretoEx"};

// The dialogue buffer and the direct receive area: this many bytes, zero-filled, handed over with one
// less, so that a text the library leaves without its zero still ends inside the area.
inline constexpr int kTamanhoArea = 20002;
inline constexpr int kTamanhoDeclarado = 20001;
// Answers written back are cut to this many bytes, then zero-terminated.
inline constexpr int kTamanhoResposta = 20000;

}  // namespace clisitef
