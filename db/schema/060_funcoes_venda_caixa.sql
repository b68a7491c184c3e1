-- Database functions of the sale total and of the register balance, called by the program as
-- "select fn_total_itens_venda(sale, company)", "select fn_calcula_total_venda(sale, company)" and
-- "select fn_saldo_caixa(register, company)", and the text of a sale line's note and add-ons,
-- fn_string_opcionais(sale, line, company, show values).

set client_encoding = 'UTF8';

-- The total of a sale's live lines (sit_001 4): the sum of their ite_005, which is each line's
-- total after its discount, its priced add-ons included. Cancelled lines do not count. A sale
-- without live lines gives 0.
create or replace function fn_total_itens_venda(p_id_venda integer, p_id_empresa integer)
returns numeric
language sql
stable
as $$
  select coalesce(sum(ite_005), 0.00)::numeric(15,2)
    from vendaitem
   where emp_001 = p_id_empresa
     and ven_001 = p_id_venda
     and sit_001 = 4
$$;

-- Recomputes the sale's total, stores it in ven_009 and returns it (null when there is no such sale).
--
-- The total is the lines' total plus the sale's additions ven_008 minus its discounts ven_007, as
-- the counter screens write it while a sale is open. The closing writes the service charge and
-- the cover charged (nro_couvert_m x the men's price + nro_couvert_f x the women's price, kept in
-- valor_couvert_m and valor_couvert_f) together into ven_008, so the cover columns are not added
-- again here. Empty additions and discounts count as 0.
--
-- The sale row is locked before the lines are summed: the sum then runs in a snapshot that sees
-- every line committed before the lock was granted, so two terminals adding lines to one table at
-- the same moment never leave a total that misses the other's line.
create or replace function fn_calcula_total_venda(p_id_venda integer, p_id_empresa integer)
returns numeric
language plpgsql
volatile
as $$
declare
  v_total numeric(15,2);
begin
  perform 1 from venda where emp_001 = p_id_empresa and ven_001 = p_id_venda for update;
  update venda
     set ven_009 = fn_total_itens_venda(p_id_venda, p_id_empresa) + coalesce(ven_008, 0) - coalesce(ven_007, 0)
   where emp_001 = p_id_empresa
     and ven_001 = p_id_venda
  returning ven_009 into v_total;
  return v_total;
end
$$;

-- The balance of one register opening: its entries (E, the opening amount among them) minus its
-- exits (S). A register without movements has balance 0.
create or replace function fn_saldo_caixa(p_id_caixa integer, p_id_empresa integer)
returns numeric
language sql
stable
as $$
  select (coalesce(sum(valor) filter (where tipo_movimento = 'E'), 0.00)
        - coalesce(sum(valor) filter (where tipo_movimento = 'S'), 0.00))::numeric(15,2)
    from caixaitem
   where id_empresa = p_id_empresa
     and id_caixa = p_id_caixa
$$;

-- The note and the add-ons of one sale line as text, one per line (CR LF after each), as the
-- preparation monitor and the order tickets show them: "Obs: " and the note of a live line first
-- (its option id counts as 0), then "Opc: " and the name of each add-on, ordered by option id and
-- then by text; with p_exibir_valores each one is followed by its price in parentheses. Texts are
-- cut to 200 characters. Empty when the line has neither. An add-on whose option row is gone still
-- counts, with an empty name and a price of 0, so that the kitchen sees that something was asked.
create or replace function fn_string_opcionais(p_id_venda integer, p_item integer, p_id_empresa integer,
                                               p_exibir_valores boolean)
returns text
language sql
stable
as $$
  select coalesce(string_agg(l.texto
                             || case when p_exibir_valores
                                     then '(' || to_char(l.valor, 'FM999990D00') || ')'
                                     else '' end
                             || E'\r\n',
                             '' order by l.id_opcional, l.texto), '')
    from (select 0 as id_opcional, left('Obs: ' || ite.ite_006, 200) as texto, 0.00::numeric(15,2) as valor
            from vendaitem ite
           where ite.emp_001 = p_id_empresa
             and ite.ven_001 = p_id_venda
             and ite.ite_001 = p_item
             and ite.sit_001 not in (0, 1, 2, 3)
             and coalesce(ite.ite_006, '') <> ''
          union all
          select vio.id_opcional, left('Opc: ' || coalesce(o.descricao, ''), 200), coalesce(o.valor, 0.00)
            from vendaitemopcional vio
            left join opcional o on o.id_empresa = vio.id_empresa and o.id_opcional = vio.id_opcional
           where vio.id_empresa = p_id_empresa
             and vio.id_venda = p_id_venda
             and vio.id_vendaitem = p_item) l
$$;

-- The Portuguese name of a moment's weekday, as the sales reports name the days; null for null.
create or replace function fn_nome_dia_semana(timestamp without time zone)
returns varchar
language sql
immutable
parallel safe
as $$
  select (case extract(dow from $1)::integer
    when 0 then 'Domingo'
    when 1 then 'Segunda'
    when 2 then 'Terça'
    when 3 then 'Quarta'
    when 4 then 'Quinta'
    when 5 then 'Sexta'
    when 6 then 'Sábado'
  end)::varchar
$$;
