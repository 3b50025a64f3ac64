// The console's shared controls and dialog pieces (Radix UI).
export { ConsoleCheckbox, ConsoleBadge, Tabs, TabsList, TabsTrigger, TabsContent, Select, SelectValue, SelectTrigger, SelectContent, SelectItem } from './controls';
export { Dialog, DialogTrigger, DialogClose, DialogContent, DialogHeader, DialogFooter, DialogTitle, DialogDescription, DialogFormButtons } from './dialog';
