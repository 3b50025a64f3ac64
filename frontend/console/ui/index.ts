// The console's own look: the class joiner, the card of the pet-styled account pages, and the
// shared controls, buttons and dialog pieces (Radix UI).
export { cn } from './cn';
export { AuthCard, type AuthCardProps } from './AuthCard';
export { LoadingButton, loadingButtonVariants, type LoadingButtonProps } from './LoadingButton';
export { ConsoleCheckbox, ConsoleBadge, Tabs, TabsList, TabsTrigger, TabsContent, Select, SelectValue, SelectTrigger, SelectContent, SelectItem } from './controls';
export { Dialog, DialogTrigger, DialogClose, DialogContent, DialogHeader, DialogFooter, DialogTitle, DialogDescription, DialogFormButtons } from './dialog';
