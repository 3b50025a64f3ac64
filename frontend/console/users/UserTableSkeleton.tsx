import { TableFrame, bodyCellClass, bodyRowClass, headCellClass } from './UserTable';

const HEADERS = ['Full Name', 'Email', 'Role', 'Status'];
const block = 'bg-muted animate-pulse rounded-md';

export function UserTableSkeleton() {
  return (
    <div data-testid="user-table-skeleton">
      <TableFrame
        head={
          <tr className="border-b">
            {HEADERS.map((title) => (
              <th key={title} className={headCellClass}>
                {title}
              </th>
            ))}
            <th className={headCellClass}>
              <span className="sr-only">Actions</span>
            </th>
          </tr>
        }
      >
        {[0, 1, 2, 3, 4].map((i) => (
          <tr key={i} className={bodyRowClass}>
            <td className={bodyCellClass}>
              <div className={`${block} h-4 w-32`} />
            </td>
            <td className={bodyCellClass}>
              <div className={`${block} h-4 w-40`} />
            </td>
            <td className={bodyCellClass}>
              <div className={`${block} h-5 w-16 rounded-full`} />
            </td>
            <td className={bodyCellClass}>
              <div className="flex items-center gap-2">
                <div className={`${block} size-2 rounded-full`} />
                <div className={`${block} h-4 w-12`} />
              </div>
            </td>
            <td className={bodyCellClass}>
              <div className="flex justify-end">
                <div className={`${block} size-8`} />
              </div>
            </td>
          </tr>
        ))}
      </TableFrame>
    </div>
  );
}
