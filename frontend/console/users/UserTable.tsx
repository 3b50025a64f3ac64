import { useState, type ReactNode } from 'react';
import {
  createPaginatedRowModel,
  rowPaginationFeature,
  tableFeatures,
  useTable,
  type ColumnDef,
  type PaginationState,
  type RowData,
} from '@tanstack/react-table';
import { ChevronLeft, ChevronRight, ChevronsLeft, ChevronsRight } from 'lucide-react';
import { ConsoleButton } from '@/core/components/ConsoleButton';
import { cn } from '../ui';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '../ui';
import { clampPageIndex, pageIndexForSize } from './rows';

export const userTableFeatures = tableFeatures({ rowPaginationFeature, paginatedRowModel: createPaginatedRowModel() });
export type UserColumn<T extends RowData> = ColumnDef<typeof userTableFeatures, T, any>;

const PAGE_SIZES = [5, 10, 25, 50];

export function TableFrame({ head, children }: { head: ReactNode; children: ReactNode }) {
  // "relative": the hidden "Actions" header is placed absolutely, and without a positioned box
  // here it escaped the scrolling box and widened the whole page on narrow windows.
  return (
    <div className="relative overflow-x-auto rounded-lg border">
      <table className="w-full caption-bottom text-sm">
        <thead className="[&_tr]:border-b">{head}</thead>
        <tbody className="[&_tr:last-child]:border-0">{children}</tbody>
      </table>
    </div>
  );
}

export const headCellClass = 'text-muted-foreground h-11 px-4 text-left align-middle text-xs font-semibold tracking-wider uppercase whitespace-nowrap';
export const bodyCellClass = 'px-4 py-3 align-middle whitespace-nowrap';
export const bodyRowClass = 'hover:bg-muted/50 border-b transition-colors';

export function UserTable<T extends RowData>({ columns, data }: { columns: UserColumn<T>[]; data: T[] }) {
  const [pagination, setPagination] = useState<PaginationState>({ pageIndex: 0, pageSize: 10 });
  const state = { pagination: { ...pagination, pageIndex: clampPageIndex(pagination.pageIndex, data.length, pagination.pageSize) } };
  const table = useTable({
    features: userTableFeatures,
    columns,
    data,
    state,
    onPaginationChange: setPagination,
    autoResetPageIndex: false,
  });
  const { pageIndex, pageSize } = state.pagination;
  const rows = table.getRowModel().rows;
  const pageCount = Math.max(1, Math.ceil(data.length / pageSize));
  const first = pageIndex * pageSize + 1;
  const last = Math.min(data.length, (pageIndex + 1) * pageSize);

  return (
    <div className="flex flex-col">
      <TableFrame
        head={table.getHeaderGroups().map((group) => (
          <tr key={group.id} className="border-b">
            {group.headers.map((header) => (
              <th key={header.id} className={headCellClass}>
                {header.isPlaceholder ? null : <table.FlexRender header={header} />}
              </th>
            ))}
          </tr>
        ))}
      >
        {rows.length === 0 ? (
          <tr>
            <td colSpan={columns.length} className="text-muted-foreground h-32 text-center">
              No results found.
            </td>
          </tr>
        ) : (
          rows.map((row) => (
            <tr key={row.id} className={bodyRowClass}>
              {row.getAllCells().map((cell) => (
                <td key={cell.id} className={bodyCellClass}>
                  <table.FlexRender cell={cell} />
                </td>
              ))}
            </tr>
          ))
        )}
      </TableFrame>
      {pageCount > 1 ? (
        <div data-testid="paging-bar" className="bg-muted/20 flex flex-col gap-4 border-t p-4 sm:flex-row sm:items-center sm:justify-between">
          <p className="text-muted-foreground text-sm">
            Showing <span className="text-foreground font-medium">{first}</span> to <span className="text-foreground font-medium">{last}</span> of{' '}
            <span className="text-foreground font-medium">{data.length}</span> entries
          </p>
          <div className="flex flex-wrap items-center gap-4 sm:gap-6">
            <div className="flex items-center gap-2">
              <span className="text-muted-foreground text-sm">Rows per page</span>
              <Select
                value={String(pageSize)}
                onValueChange={(value) => {
                  const size = Number(value);
                  setPagination({ pageIndex: pageIndexForSize(pageIndex, pageSize, size), pageSize: size });
                }}
              >
                <SelectTrigger className="h-8 w-[70px]" aria-label="Rows per page">
                  <SelectValue />
                </SelectTrigger>
                <SelectContent side="top">
                  {PAGE_SIZES.map((size) => (
                    <SelectItem key={size} value={String(size)}>
                      {size}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            </div>
            <span className="text-sm">
              Page {pageIndex + 1} of {pageCount}
            </span>
            <div className="flex items-center gap-1">
              {(
                [
                  ['Go to first page', ChevronsLeft, 0, pageIndex === 0],
                  ['Go to previous page', ChevronLeft, pageIndex - 1, pageIndex === 0],
                  ['Go to next page', ChevronRight, pageIndex + 1, pageIndex >= pageCount - 1],
                  ['Go to last page', ChevronsRight, pageCount - 1, pageIndex >= pageCount - 1],
                ] as const
              ).map(([label, Icon, target, disabled]) => (
                <ConsoleButton
                  key={label}
                  variant="outline"
                  className={cn('h-8 w-8 p-0')}
                  disabled={disabled}
                  onClick={() => setPagination({ pageIndex: target, pageSize })}
                >
                  <span className="sr-only">{label}</span>
                  <Icon className="h-4 w-4" aria-hidden="true" />
                </ConsoleButton>
              ))}
            </div>
          </div>
        </div>
      ) : null}
    </div>
  );
}
