if ( OBJECT_ID('tempdb..#oper_name') is not null )
  drop table #oper_name

create table #oper_name( Oper_kod int, Oper_vid varchar(100))
insert into #oper_name values  (1, '1 Редактирование сметных/системных данных')
