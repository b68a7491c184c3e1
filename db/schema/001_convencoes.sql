-- Conventions shared by every table of the database.
--
-- sit_001 and id_situacao share one code space; fn_situacoes gives the text shown for a code in
-- lists and reports. Code 15 is never stored (the table screens show it for a closed table sale
-- that waits to be released), but it still has a text so that those screens can name it.

set client_encoding = 'UTF8';

create or replace function fn_situacoes(integer)
returns varchar
language sql
immutable
parallel safe
as $$
  select (case $1
    when 0 then 'PENDENTE'
    when 1 then 'CONCLUÍDO'
    when 2 then 'CANCELADO'
    when 3 then 'INATIVO'
    when 4 then 'ATIVO'
    when 5 then 'BLOQUEADO'
    when 6 then 'EM ENTREGA'
    when 7 then 'PAGO'
    when 8 then 'OCUPADO'
    when 11 then 'AUTORIZADO'
    when 15 then 'AGUARDANDO LIBERAÇÃO'
    when 19 then 'RESERVADO'
    when 20 then 'EM ATENDIMENTO'
    when 21 then 'PRÉ-FECHADO'
  end)::varchar
$$;
